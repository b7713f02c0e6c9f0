var
  v: Variant;
begin
  v := CreateOleObject('Word.Application');   { expect error 4:8: COM objects are not available }
end.
