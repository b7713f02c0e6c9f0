{ The classic string and array helpers of older scripts: StrGet/StrSet, PadL/PadR/PadZ, Replicate,
  GetArrayLength/SetArrayLength. }
var
  s: string;
  a: array of string;
begin
  s := 'hello';
  writeln(StrGet(s, 1), StrGet2('abc', 3));        { expect: hc }
  StrSet('J', 1, s);
  writeln(s);                                      { expect: Jello }
  writeln('[' + PadL('7', 3) + '|' + PadR('ab', 4) + '|' + PadZ('5', 3) + '|' + PadL('long', 2) + ']'); { expect: [  7|ab  |005|long] }
  writeln(Replicate('-', 4) + Replicate('x', 0));  { expect: ---- }
  SetArrayLength(a, 3);
  a[2] := 'z';
  writeln(GetArrayLength(a), a[2]);                { expect: 3z }
  SetArrayLength(a, 1);
  writeln(GetArrayLength(a));                      { expect: 1 }
  try
    StrSet('x', 9, s);
  except
    writeln(ExceptionParam);                       { expect: Index out of range (9) }
  end;
  writeln(s);                                      { expect: Jello }
end.
