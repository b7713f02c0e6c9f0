{ Pos and its relatives: first occurrence (1-based), 0 when absent or the needle is empty. }
var
  s, t: string;
  w: WideString;
  v: Variant;
  i: Integer;
begin
  s := '';
  for i := 1 to 10 do
    s := s + 'abcdefghij';
  s := s + 'needle';
  writeln(Pos('needle', s));            { expect: 101 }
  writeln(Pos('a', s));                 { expect: 1 }
  writeln(Pos('jn', s));                { expect: 100 }
  writeln(Pos('ja', s));                { expect: 10 }
  writeln(Pos('needlex', s));           { expect: 0 }
  writeln(Pos('', s));                  { expect: 0 }
  writeln(Pos('a', ''));                { expect: 0 }
  writeln(Pos(s + 'x', s));             { expect: 0 }
  writeln(Pos('aab', 'aaaaaaaaaaaaaaaaaaaaaaab')); { expect: 22 }
  writeln(Pos(#0 + 'b', 'a' + #0 + 'b'));  { expect: 2 }
  t := 'xyz';
  writeln(Pos(t, 'axyz') + Pos(t, t));   { expect: 3 }
  v := 'def';
  writeln(Pos(v, s));                   { expect: 4 }
  writeln(PosEx('abc', s, 2));          { expect: 11 }
  writeln(AnsiPos('hij' + 'n', s));     { expect: 98 }
  writeln(StringReplace(s, 'j', '-', [rfReplaceAll]) = StringReplace(s, 'j', '-', [rfReplaceAll, rfIgnoreCase])); { expect: True }
  w := 'gr' + WideChar($FC) + WideChar($DF) + 'e aus K' + WideChar($F6) + 'ln, gr' + WideChar($FC) + WideChar($DF) + 'e';
  writeln(Pos(WideString('aus'), w));   { expect: 7 }
  writeln(Pos(WideString('ln,'), w));   { expect: 13 }
  writeln(Pos(WideString('xx'), w));    { expect: 0 }
end.
