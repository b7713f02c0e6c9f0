{ Streams: string buffers, positions, seeking, copying, memory and file streams, open errors. }
var
  M, N: TMemoryStream;
  F: TFileStream;
  S: TStringStream;
  buf, name: string;
  cnt: Integer;
  big: Int64;
begin
  M := TMemoryStream.Create;
  writeln(M.Write('hello world', 11));         { expect: 11 }
  writeln(M.Write('!!!', 1));                  { expect: 1 }
  writeln(M.Size, ' ', M.Position);            { expect: 12 12 }
  M.Position := 0;
  cnt := M.Read(buf, 5);
  writeln(cnt, ' ', buf);                      { expect: 5 hello }
  writeln(M.Seek(-6, soFromEnd));              { expect: 6 }
  writeln(M.ReadString(100));                  { expect: world! }
  writeln(M.Read(buf, 10), ' [', buf, ']');    { expect: 0 [] }
  M.Seek(-3, soFromCurrent);
  writeln(M.ReadString(2));                    { expect: ld }
  M.Seek(0, soFromBeginning);
  M.WriteBuffer('J', 1);
  M.Position := 0;
  M.ReadBuffer(buf, 5);
  writeln(buf);                                { expect: Jello }
  try
    M.ReadBuffer(buf, 100);
  except
    on E: EReadError do
      writeln(E.Message);                      { expect: Stream read error }
  end;
  try
    M.WriteBuffer('ab', 3);
  except
    on E: EWriteError do
      writeln(E.Message);                      { expect: Stream write error }
  end;

  { writing past the end fills with zeros; SetSize cuts }
  M.Position := 14;
  M.Write('x', 1);
  writeln(M.Size);                             { expect: 15 }
  M.Position := 12;
  M.Read(buf, 2);
  writeln(Ord(buf[1]) + Ord(buf[2]));          { expect: 0 }
  M.SetSize(5);
  writeln(M.Size, ' ', M.Position);            { expect: 5 5 }
  M.Size := 2;
  writeln(M.Position);                         { expect: 2 }

  { bounded growth }
  big := 1;
  big := big shl 40;
  try
    M.SetSize(big);
  except
    on E: EStreamError do
      writeln(E.Message);                      { expect: Out of memory while expanding memory stream }
  end;
  try
    M.Position := big;
    M.Write('x', 1);
  except
    on E: EStreamError do
      writeln(M.Size);                         { expect: 2 }
  end;

  { copying between streams }
  N := TMemoryStream.Create;
  M.Clear;
  M.WriteString('0123456789');
  M.Position := 2;
  writeln(N.CopyFrom(M, 3));                   { expect: 3 }
  writeln(N.CopyFrom(M, 0));                   { expect: 10 }
  N.Position := 0;
  writeln(N.ReadString(20));                   { expect: 2340123456789 }
  S := TStringStream.Create('abc');
  S.Position := 3;
  S.WriteString('def');
  writeln(S.DataString, ' ', S.Size);          { expect: abcdef 6 }
  N.Clear;
  N.LoadFromStream(S);
  writeln(N.Size, ' ', N.Position);            { expect: 6 0 }
  N.SaveToStream(M);
  writeln(M.Size);                             { expect: 16 }

  { file streams }
  name := TestDir + '/data.bin';
  F := TFileStream.Create(name, fmCreate or fmShareDenyWrite);
  F.Write('line one'#13#10, 10);
  F.CopyFrom(S, 0);
  writeln(F.Size, ' ', F.Position);            { expect: 16 16 }
  F.Free;
  F := TFileStream.Create(name, fmOpenRead or fmShareDenyNone);
  F.Seek(10, soFromBeginning);
  writeln(F.ReadString(3));                    { expect: abc }
  writeln(F.Write('zz', 2));                   { expect: 0 }
  F.Free;
  F := TFileStream.Create(name, fmOpenReadWrite);
  F.Position := F.Size;
  F.WriteString('!');
  F.Size := 4;
  F.Free;
  M.LoadFromFile(name);
  writeln(M.ReadString(100));                  { expect: line }
  M.SaveToFile(TestDir + '/copy.bin');
  F := TFileStream.Create(TestDir + '/copy.bin', fmOpenRead);
  writeln(F.Size, ' ', F.FileName = TestDir + '/copy.bin'); { expect: 4 True }
  F.Free;

  { failed opens are script exceptions naming the file }
  try
    F := TFileStream.Create(TestDir + '/none.bin', fmOpenRead);
  except
    on E: EFOpenError do
      writeln(Pos('Cannot open file "' + TestDir + '/none.bin"', E.Message)); { expect: 1 }
  end;
  try
    F := TFileStream.Create(TestDir + '/no/dir/x.bin', fmCreate);
  except
    on E: EFCreateError do
      writeln(Pos('Cannot create file', E.Message)); { expect: 1 }
  end;
  try
    M.LoadFromFile(TestDir + '/none.bin');
  except
    on E: EStreamError do
      writeln('caught');                       { expect: caught }
  end;
  M.Free;
  N.Free;
  S.Free;
end.
