var
  i: Integer;
begin
  i := 'text';   { expect error 4:8: Incompatible types }
end.
