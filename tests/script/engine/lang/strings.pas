{ String handling and the string routines. }
var
  s, t: string;
  c: Char;
  n: Integer;
begin
  s := 'It''s';
  writeln(s);                                  { expect: It's }
  writeln(Length('a'#13#10'b'));               { expect: 4 }
  writeln(#72#105);                            { expect: Hi }
  s := 'hello';
  c := s[1];
  writeln(c);                                  { expect: h }
  s[1] := 'H';
  writeln(s + ', ' + 'world' + '!');           { expect: Hello, world! }
  writeln(Copy('abcdef', 2, 3));               { expect: bcd }
  writeln(Copy('abcdef', 4));                  { expect: def }
  writeln(Copy('abc', 5, 2) = '');             { expect: True }
  writeln(Pos('cd', 'abcdef'));                { expect: 3 }
  writeln(Pos('x', 'abcdef'));                 { expect: 0 }
  t := 'abcdef';
  Delete(t, 2, 2);
  writeln(t);                                  { expect: adef }
  Insert('XY', t, 2);
  writeln(t);                                  { expect: aXYdef }
  writeln(UpperCase('MiXeD') + LowerCase('MiXeD')); { expect: MIXEDmixed }
  writeln('[' + Trim('  x  ') + '][' + TrimLeft('  x ') + '][' + TrimRight(' x  ') + ']'); { expect: [x][x ][ x] }
  writeln(StringOfChar('*', 3));               { expect: *** }
  writeln(StringReplace('a-b-c', '-', '+', [rfReplaceAll])); { expect: a+b+c }
  writeln(StringReplace('a-b-c', '-', '+', []));  { expect: a+b-c }
  writeln(StringReplace('aXbx', 'x', '.', [rfReplaceAll, rfIgnoreCase])); { expect: a.b. }
  writeln(IntToHex(255, 4));                   { expect: 00FF }
  writeln(StrToInt('$10') + StrToInt(' 12 ')); { expect: 28 }
  writeln(StrToIntDef('zz', -1));              { expect: -1 }
  writeln(Format('%d|%5s|%-3s|%.3f|%x|%%', [42, 'ab', 'c', 2.5, 255])); { expect: 42|   ab|c  |2.500|FF|% }
  writeln(Format('%s has %d', ['list', 3]));   { expect: list has 3 }
  writeln('abc' < 'abd');                      { expect: True }
  writeln(CompareText('ABC', 'abc'));          { expect: 0 }
  writeln(SameText('Nick', 'NICK'));           { expect: True }
  writeln(QuotedStr('it''s'));                 { expect: 'it''s' }
  n := 0;
  s := '';
  while n < 5 do
  begin
    s := s + IntToStr(n) + ',';
    Inc(n);
  end;
  writeln(s);                                  { expect: 0,1,2,3,4, }
  t := s;
  s := s + 'more';
  writeln(t);                                  { expect: 0,1,2,3,4, }
  writeln(Ord('A') + Ord(Chr(1)));             { expect: 66 }
  writeln(UpCase('q'));                        { expect: Q }
end.
