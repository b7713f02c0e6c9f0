type
  TCharSet = set of Char;
var
  s: TCharSet;
  i: Integer;
begin
  s := ['a'];
  if i in s then   { expect error 8:8: Incompatible types: 'Integer' and 'Char' }
    i := 1;
end.
