var
  a: array of Integer;
begin
  SetLength(a, 2000000000);   { expect error 4:3: Out of memory }
end.
