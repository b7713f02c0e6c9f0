var
  a, b: Integer;
begin
  a := 1;
  b := 0;
  writeln(a div b);   { expect error 6:13: Division by zero }
end.
