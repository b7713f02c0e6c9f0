{ kivo-ps: write and writeln take any number of arguments of any simple type. }
var
  i: Integer;
  c: Char;
begin
  i := 7;
  c := 'z';
  write('a', 1);
  write(' ', 2.5, ' ');
  writeln(True, c, i);
  writeln;
  writeln('x=', i, ' y=', i * 2, ' ', 'c', 'd');
end.
