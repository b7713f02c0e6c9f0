var
  a: array of Integer;
begin
  SetLength(a, 2);
  a[1] := 1;
  a[2] := 5;   { expect error 6:4: Index out of range }
end.
