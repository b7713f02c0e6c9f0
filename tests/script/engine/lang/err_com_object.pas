uses ComObj;   { expect error 1:6: COM objects are not available }
begin
end.
