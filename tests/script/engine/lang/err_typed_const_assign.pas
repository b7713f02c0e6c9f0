type
  TPoint = record
    X, Y: Integer;
  end;
const
  Origin: TPoint = (X: 1; Y: 2);
begin
  Origin.X := 5;   { expect error 8:3: Left side cannot be assigned to }
end.
