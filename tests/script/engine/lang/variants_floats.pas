{ Variants, floating point numbers and their conversions. }
var
  v, w: Variant;
  d: Double;
  i: Integer;
begin
  v := 5;
  w := '7';
  writeln(v + w);                 { expect: 12 }
  v := 'abc';
  writeln(v + 'def');             { expect: abcdef }
  v := 2.5;
  d := v * 2;
  writeln(d);                     { expect: 5 }
  i := v;
  writeln(i);                     { expect: 2 }
  v := True;
  writeln(v);                     { expect: True }
  writeln(VarIsEmpty(w));         { expect: False }
  d := 7 / 2;
  writeln(d);                     { expect: 3.5 }
  writeln(Round(2.5) + Round(3.5) + Trunc(-1.7)); { expect: 5 }
  writeln(FloatToStr(0.1 + 0.2 * 2)); { expect: 0.5 }
  writeln(Int(3.7) + Frac(0.25)); { expect: 3.25 }
  writeln(Sqrt(16));              { expect: 4 }
  writeln(StrToFloat('1.5') * 2); { expect: 3 }
  writeln(Format('%.1f', [Pi]));  { expect: 3.1 }
  d := 1;
  d := d + 1;
  writeln(d > 1.5);               { expect: True }
end.
