{ Floats as text in the general format: exponents with a capital E, a minus sign only and no
  leading zeros, the same in FloatToStr, Format('%g'), writeln and variant to string. }
var
  v: Variant;
  s: string;
begin
  writeln(FloatToStr(1e15));          { expect: 1E15 }
  writeln(FloatToStr(1.5e-7));        { expect: 1.5E-7 }
  writeln(FloatToStr(-2.5e20));       { expect: -2.5E20 }
  writeln(FloatToStr(1e100));         { expect: 1E100 }
  writeln(FloatToStr(-1.25e-100));    { expect: -1.25E-100 }
  writeln(FloatToStr(1e-5));          { expect: 1E-5 }
  writeln(FloatToStr(1.7976931348623157e308)); { expect: 1.79769313486232E308 }
  writeln(FloatToStr(5e-324));        { expect: 4.94065645841247E-324 }
  writeln(FloatToStr(123456789012345.0)); { expect: 123456789012345 }
  writeln(FloatToStr(0.0001));        { expect: 0.0001 }
  writeln(FloatToStr(100.0));         { expect: 100 }
  writeln(FloatToStr(0.0));           { expect: 0 }
  writeln(Format('%g|%g|%g', [1e15, 1.5e-7, -2.5e20])); { expect: 1E15|1.5E-7|-2.5E20 }
  writeln(1e15);                      { expect: 1E15 }
  writeln(-1.5e-7);                   { expect: -1.5E-7 }
  v := 2.5e20;
  s := v;
  writeln(s);                         { expect: 2.5E20 }
  v := 3e-9;
  writeln('x' + v);                   { expect: x3E-9 }
end.
