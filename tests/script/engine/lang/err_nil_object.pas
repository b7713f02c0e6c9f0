var
  L: TStringList;
begin
  L := nil;
  L.Add('x');   { expect error 5:5: object is nil }
end.
