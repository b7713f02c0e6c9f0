{ An uncaught EFOpenError stops the script with the file named. }
var
  L: TStringList;
begin
  L := TStringList.Create;
  L.LoadFromFile('/nonexistent/kivo-list.txt'); { expect error 6:5: Cannot open file "/nonexistent/kivo-list.txt" }
end.
