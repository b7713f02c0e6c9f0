{ The Ansi case functions change the case of Latin-1 letters in UTF-8 text (nicks like Zoë, ÄRGER),
  and leave other characters and bytes that are not UTF-8 alone. }
begin
  writeln(AnsiLowerCase('ÄRGER über Zoë'));          { expect: ärger über zoë }
  writeln(AnsiUpperCase('straße zoë ÿ×÷'));          { expect: STRAßE ZOË ÿ×÷ }
  writeln(AnsiSameText('ZOË', 'zoë'), ' ', AnsiCompareText('Ärger', 'ärger'), ' ', SameText('ZOË', 'zoë')); { expect: True 0 False }
  writeln(Length(AnsiUpperCase('caf'#233' €')));      { expect: 8 }
  writeln(UpperCase('zoë') = 'ZOë');                  { expect: True }
end.
