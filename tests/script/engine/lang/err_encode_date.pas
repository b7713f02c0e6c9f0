{ An invalid date stops the script with EConvertError. }
var
  d: TDateTime;
begin
  d := EncodeDate(2023, 2, 29); { expect error 5:8: Invalid argument to date encode }
end.
