{ TStringList files and streams: CR LF written, any line end read; missing files raise EFOpenError. }
var
  L: TStringList;
  S: TMemoryStream;
  F: TFileStream;
  buf, name: string;
begin
  L := TStringList.Create;
  L.Add('first');
  L.Add('second line');
  name := TestDir + '/list.txt';
  L.SaveToFile(name);
  S := TMemoryStream.Create;
  S.LoadFromFile(name);
  writeln(S.Size);                             { expect: 20 }
  S.Position := 5;
  S.Read(buf, 2);
  writeln(Ord(buf[1]), ' ', Ord(buf[2]));     { expect: 13 10 }
  L.Clear;
  L.LoadFromFile(name);
  writeln(L.Count, ' ', L[1]);                 { expect: 2 second line }

  { a file with LF, lone CR and no final line end }
  F := TFileStream.Create(name, fmCreate);
  F.Write('a'#10'b'#13'c', 5);
  F.Free;
  L.LoadFromFile(name);
  writeln(L.CommaText);                        { expect: a,b,c }

  { streams }
  S.Clear;
  L.SaveToStream(S);
  writeln(S.Size);                             { expect: 9 }
  S.Position := 0;
  L.Clear;
  L.LoadFromStream(S);
  writeln(L.Count);                            { expect: 3 }

  try
    L.LoadFromFile(TestDir + '/missing.txt');
  except
    on E: EFOpenError do
      writeln(Copy(E.Message, 1, Pos('. ', E.Message)) = 'Cannot open file "' + TestDir + '/missing.txt".'); { expect: True }
  end;
  try
    L.SaveToFile(TestDir + '/no/such/folder.txt');
  except
    on E: EFCreateError do
      writeln(Pos('Cannot create file', E.Message));  { expect: 1 }
  end;
  try
    L.LoadFromFile(TestDir);
  except
    on E: EFOpenError do
      writeln('a folder is no file');          { expect: a folder is no file }
  end;
  L.Free;
  S.Free;
end.
