type
  TA = class
  end;
  TB = class
  end;
  TAClass = class of TA;
var
  C: TAClass;
begin
  C := TB;  { expect error 10:8: Incompatible types: 'TAClass' and 'class of TB' }
end.
