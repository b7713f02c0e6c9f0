var
  b: Byte;
  w: b..5;   { expect error 3:6: Constant expression expected }
begin
end.
