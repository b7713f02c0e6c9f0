{ A 5,000,000-iteration loop of integer arithmetic and an if. }
program Loop;
var
  i, s: Integer;
begin
  s := 0;
  for i := 1 to 5000000 do
  begin
    s := s + i mod 7 * 3;
    if s > 1000000 then
      s := s - 999983;
  end;
  writeln(s);
end.
