{ Class references: factories in class methods, exception classes chosen at run time, arrays of
  class references. }
type
  TBase = class
    Tag: Integer;
    constructor Create; virtual;
    class function New: TBase;
  end;
  TBaseClass = class of TBase;
  TChild = class(TBase)
    constructor Create; override;
  end;
  EFirst = class(Exception);
  ESecond = class(EFirst);
  EFirstClass = class of EFirst;

constructor TBase.Create;
begin
  Tag := 1;
end;

class function TBase.New: TBase;
begin
  Result := Create;   { the class New was called on }
end;

constructor TChild.Create;
begin
  inherited Create;
  Tag := Tag + 10;
end;

procedure Fail(E: EFirstClass);
begin
  raise E.Create('from ' + E.ClassName);
end;

var
  kinds: array[0..1] of TBaseClass;
  i: Integer;
  b: TBase;
begin
  b := TChild.New;
  writeln(b.ClassName, ' ', b.Tag);     { expect: TChild 11 }
  b.Free;
  kinds[0] := TBase;
  kinds[1] := TChild;
  for i := 0 to 1 do begin
    b := kinds[i].New;
    writeln(b.ClassName, ' ', b.Tag);   { expect: TBase 1 } { expect: TChild 11 }
    b.Free;
  end;
  try
    Fail(ESecond);
  except
    on E: ESecond do
      writeln(E.ClassName, ' ', E.Message);   { expect: ESecond from ESecond }
  end;
end.
