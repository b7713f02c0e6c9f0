{ An uncaught open error stops the script at the constructor call. }
var
  F: TFileStream;
begin
  F := TFileStream.Create('/nonexistent/kivo.bin', fmOpenRead); { expect error 5:8: Cannot open file "/nonexistent/kivo.bin" }
end.
