{ Format, FormatFloat and FloatToStrF: fixed '.' and ',' separators, rounding half away from zero. }
begin
  writeln(Format('%d|%5d|%-5d|%.4d|%u', [42, 42, 42, -42, -1])); { expect: 42|   42|42   |-0042|4294967295 }
  writeln(Format('%x|%.4X|%8x', [255, 255, 48879]));         { expect: FF|00FF|    BEEF }
  writeln(Format('%s and %s|%-6s|%6s|%.2s', ['a', 'b', 'ab', 'cd', 'xyz'])); { expect: a and b|ab    |    cd|xy }
  writeln(Format('%1:s %0:s %s', ['one', 'two']));           { expect: two one two }
  writeln(Format('%*d|%-*d|%.*f', [4, 7, 3, 8, 1, 2.25]));   { expect:    7|8  |2.3 }
  writeln(Format('100%% %s', ['done']));                     { expect: 100% done }
  writeln(Format('%f|%.0f|%.3f|%f', [3.14159, 2.5, -0.0005, -1.005])); { expect: 3.14|3|-0.001|-1.01 }
  writeln(Format('%.1f|%.1f|%.2f', [0.25, 0.35, 1234567.891]));       { expect: 0.3|0.4|1234567.89 }
  writeln(Format('%n|%.0n|%m', [1234567.891, -9876543.0, 1000.5]));   { expect: 1,234,567.89|-9,876,543|1,000.50 }
  writeln(Format('%e|%.3e|%e', [1234.5, -0.000123456, 0.0]));         { expect: 1.23450000000000E+003|-1.23E-004|0.00000000000000E+000 }
  writeln(Format('%g|%g|%g|%.3g', [0.5, 1e20, 0.0000123, 1234.5]));   { expect: 0.5|1E20|1.23E-5|1.23E3 }
  writeln(Format('%10.2f|%-8.1f|', [3.14159, 2.0]));                  { expect:       3.14|2.0     | }
  writeln(Format('%p', [255]));                                       { expect: 000000FF }
  writeln(Format('no args', []));                                     { expect: no args }

  { FormatFloat }
  writeln(FormatFloat('0.00', 3.14159));        { expect: 3.14 }
  writeln(FormatFloat('#.##', 0.5));            { expect: .5 }
  writeln(FormatFloat('0.##', 2.1));            { expect: 2.1 }
  writeln(FormatFloat('000', 7));               { expect: 007 }
  writeln(FormatFloat('#,##0.00', 1234567.891)); { expect: 1,234,567.89 }
  writeln(FormatFloat('#,##0', -1234.5));       { expect: -1,235 }
  writeln(FormatFloat('0.00E+00', 12345.678));  { expect: 1.23E+04 }
  writeln(FormatFloat('0.0E-0', 0.00042));      { expect: 4.2E-4 }
  writeln(FormatFloat('0.00;(0.00);zero', -5.5)); { expect: (5.50) }
  writeln(FormatFloat('0.00;(0.00);zero', 0));  { expect: zero }
  writeln(FormatFloat('"$"#,##0.00', 1500));    { expect: $1,500.00 }
  writeln(FormatFloat('0 %', 45));              { expect: 45 % }
  writeln(FormatFloat('', 1.5));                { expect: 1.5 }

  { FloatToStrF }
  writeln(FloatToStrF(1234.5678, ffFixed, 15, 2));    { expect: 1234.57 }
  writeln(FloatToStrF(1234.5678, ffNumber, 15, 1));   { expect: 1,234.6 }
  writeln(FloatToStrF(1234.5678, ffExponent, 4, 2));  { expect: 1.235E+03 }
  writeln(FloatToStrF(1234.5678, ffGeneral, 6, 0));   { expect: 1234.57 }
  writeln(FloatToStrF(0.1, ffGeneral, 15, 0));        { expect: 0.1 }
end.
