type
  TBig = set of Integer;   { expect error 2:10: Sets may only have 256 elements }
begin
end.
