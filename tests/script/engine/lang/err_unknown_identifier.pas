begin
  writeln(1);
  x := 5;   { expect error 3:3: Unknown identifier 'x' }
end.
