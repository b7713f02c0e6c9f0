var
  L: TStringList;
begin
  L := TStringList.Create;
  writeln(L[0]);   { expect error 5:12: List index out of bounds }
end.
