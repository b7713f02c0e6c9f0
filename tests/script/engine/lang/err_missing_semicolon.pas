var
  i: Integer
begin { expect error 3:1: ';' expected }
end.
