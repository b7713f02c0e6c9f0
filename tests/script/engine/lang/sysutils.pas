{ System utilities: strings, Try conversions, mathematics, file names and files. }
var
  i: Integer;
  i64: Int64;
  f: Extended;
  s, dir: string;
  L: TStringList;
begin
  writeln(Copy('abcdef', 3), ' ', PosEx('a', 'banana', 3), ' ', AnsiPos('na', 'banana')); { expect: cdef 4 3 }
  writeln(AnsiUpperCase('mIx'), AnsiLowerCase('MiX'));       { expect: MIXmix }
  writeln(CompareText('abc', 'ABD') < 0, ' ', CompareStr('a', 'B') > 0, ' ', SameText('Nick', 'NICK')); { expect: True True True }
  writeln(QuotedStr('it''s'), ' ', AnsiQuotedStr('say "x"', '"')); { expect: 'it''s' "say ""x""" }
  writeln(AnsiDequotedStr('"say ""x"""', '"'), '|', AnsiDequotedStr('plain', '"')); { expect: say "x"|plain }
  writeln(IntToStr(9000000000), ' ', StrToInt64('-9000000000'), ' ', StrToInt64Def('x', 5)); { expect: 9000000000 -9000000000 5 }
  writeln(StrToFloatDef('2.5', 0), ' ', StrToFloatDef('abc', -1)); { expect: 2.5 -1 }
  writeln(TryStrToInt('123', i), ' ', i);                    { expect: True 123 }
  writeln(TryStrToInt('12x', i), ' ', i);                    { expect: False 123 }
  writeln(TryStrToInt('99999999999', i));                    { expect: False }
  writeln(TryStrToInt64('99999999999', i64), ' ', i64);      { expect: True 99999999999 }
  writeln(TryStrToFloat('1.5e3', f), ' ', f);                { expect: True 1500 }
  writeln(TryStrToFloat('1,5x', f), ' ', f);                 { expect: False 1500 }
  writeln(StrToBool('true'), ' ', StrToBool('0'));           { expect: True False }
  writeln(Max(3, 9), ' ', Min(3, 9), ' ', Max(1.5, 0.5));    { expect: 9 3 1.5 }
  writeln(Power(2, 10), ' ', IntPower(3, 3), ' ', Ln(Exp(2))); { expect: 1024 27 2 }
  writeln(Round(ArcTan(1) * 4 * 1000), ' ', Round(Pi * 1000)); { expect: 3142 3142 }
  writeln(Ceil(1.2), ' ', Floor(-1.2), ' ', Ceil(-1.8), ' ', Floor(2.0)); { expect: 2 -2 -1 2 }
  writeln(Log10(1000), ' ', Hypot(3, 4));                    { expect: 3 5 }
  Randomize;
  i := Random(10);
  writeln((i >= 0) and (i < 10), ' ', Random < 1);           { expect: True True }
  s := 'abc';
  FillChar(s, 2, 'x');
  writeln(s);                                                { expect: xxc }
  writeln(GetTickCount >= 0, ' ', Now > 40000);              { expect: True True }
  Sleep(1);

  { file names (Linux paths) }
  s := '/home/user/logs/chat.2024.log';
  writeln(ExtractFileName(s));                               { expect: chat.2024.log }
  writeln(ExtractFilePath(s));                               { expect: /home/user/logs/ }
  writeln(ExtractFileDir(s));                                { expect: /home/user/logs }
  writeln(ExtractFileExt(s), ' [', ExtractFileExt('/a.b/c'), ']'); { expect: .log [] }
  writeln(ChangeFileExt(s, '.txt'));                         { expect: /home/user/logs/chat.2024.txt }
  writeln(ChangeFileExt('noext', '.ini'));                   { expect: noext.ini }
  writeln(IncludeTrailingPathDelimiter('/tmp'), ' ', IncludeTrailingPathDelimiter('/tmp/')); { expect: /tmp/ /tmp/ }
  writeln(ExcludeTrailingPathDelimiter('/tmp/'));            { expect: /tmp }
  writeln(GetCurrentDir <> '');                              { expect: True }

  { files }
  dir := IncludeTrailingPathDelimiter(TestDir);
  writeln(DirectoryExists(TestDir), ' ', FileExists(TestDir)); { expect: True False }
  writeln(ForceDirectories(dir + 'a/b/c'), ' ', DirectoryExists(dir + 'a/b/c')); { expect: True True }
  L := TStringList.Create;
  L.Add('x');
  L.SaveToFile(dir + 'a/one.txt');
  writeln(FileExists(dir + 'a/one.txt'));                    { expect: True }
  writeln(RenameFile(dir + 'a/one.txt', dir + 'a/two.txt')); { expect: True }
  L.SaveToFile(dir + 'a/one.txt');
  writeln(RenameFile(dir + 'a/one.txt', dir + 'a/two.txt')); { expect: False }
  writeln(DeleteFile(dir + 'a/two.txt'), ' ', DeleteFile(dir + 'a/two.txt')); { expect: True False }
  writeln(FileExists(dir + 'a/two.txt'), ' ', FileExists(dir + 'a/one.txt')); { expect: False True }
  writeln(RemoveDir(dir + 'a/b/c'), ' ', CreateDir(dir + 'a/b/c')); { expect: True True }
  L.Free;
end.
