{ obj.ClassName names the class the object was created as, also through a base-typed variable or an
  Objects[] cast; TClass.ClassName stays the named class. }
type
  TBase = class
  end;
  TDerived = class(TBase)
  end;
var
  b: TBase;
  L: TStringList;
begin
  b := TDerived.Create;
  writeln(b.ClassName);                          { expect: TDerived }
  writeln(TBase.ClassName);                      { expect: TBase }
  L := TStringList.Create;
  L.AddObject('x', b);
  writeln(TBase(L.Objects[0]).ClassName);        { expect: TDerived }
  writeln(L.ClassName);                          { expect: TStringList }
  b.Free;
  b := nil;
  try
    writeln(b.ClassName);
  except
    writeln(ExceptionClassName);                 { expect: EAccessViolation }
  end;
  L.Free;
end.
