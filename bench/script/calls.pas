{ Takeuchi's function: deep recursion through a small three-argument function, and a small
  non-recursive function called 3,000,000 times in a loop. }
program Calls;
var
  i, s: Integer;

function tak(x, y, z: Integer): Integer;
begin
  if y < x then
    Result := tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
  else
    Result := z;
end;

function clamp(v, lo, hi: Integer): Integer;
begin
  if v < lo then
    Result := lo
  else if v > hi then
    Result := hi
  else
    Result := v;
end;

begin
  writeln(tak(28, 20, 10));
  s := 0;
  for i := 1 to 3000000 do
    s := s + clamp(i mod 100, 10, 90);
  writeln(s);
end.
