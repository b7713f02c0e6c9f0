{ A 5,000,000-iteration loop of mixed integer arithmetic (*, mod, div, +) and an if. }
program Arith;
var
  i, s, t: Integer;
begin
  s := 0;
  for i := 1 to 5000000 do
  begin
    t := (i * 7 + s) mod 1000003;
    s := (s + t div 3 + i mod 13 * 5) mod 1000000;
    if t mod 2 = 0 then
      s := s + 1
    else
      s := s + 3;
  end;
  writeln(s);
end.
