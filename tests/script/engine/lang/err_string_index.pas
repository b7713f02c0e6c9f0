var
  s: string;
begin
  s := 'ab';
  writeln(s[3]);   { expect error 5:12: Index out of range }
end.
