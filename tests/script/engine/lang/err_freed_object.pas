var
  L: TStringList;
begin
  L := TStringList.Create;
  L.Free;
  L.Add('x');   { expect error 6:5: freed }
end.
