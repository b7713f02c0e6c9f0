type
  TThing = class
  end;
  TThingClass = class of TThing;
var
  C: TThingClass;
  T: TThing;
begin
  T := C.Create;  { expect error 9:10: Access violation: class reference is nil }
end.
