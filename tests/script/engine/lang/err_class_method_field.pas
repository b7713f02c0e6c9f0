type
  TThing = class
    Size: Integer;
    class function Big: Boolean;
  end;

class function TThing.Big: Boolean;
begin
  Result := Size > 10;   { expect error 9:13: 'Size' is not a class method of TThing }
end;

begin
end.
