var
  w: WideString;
  i: Integer;
begin
  w := 'abc';
  i := w;   { expect error 6:8: Incompatible types: 'Integer' and 'WideString' }
end.
