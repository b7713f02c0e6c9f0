var
  a: array of Integer;
  s: string;
begin
  for s in a do   { expect error 5:12: Incompatible types: 'String' and 'Integer' }
    writeln(s);
end.
