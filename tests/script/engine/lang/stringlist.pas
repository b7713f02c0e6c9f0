{ TStringList: the classes library most scripts use. }
var
  L: TStringList;
  i: Integer;
  s: string;
begin
  L := TStringList.Create;
  try
    L.Add('banana');
    L.Add('apple');
    L.Add('cherry');
    writeln(L.Count);                  { expect: 3 }
    writeln(L[0] + ' ' + L.Strings[2]); { expect: banana cherry }
    writeln(L.IndexOf('APPLE'));       { expect: 1 }
    writeln(L.IndexOf('kiwi'));        { expect: -1 }
    L[1] := 'apricot';
    L.Insert(0, 'first');
    L.Delete(2);
    writeln(L.CommaText);              { expect: first,banana,cherry }
    L.Sorted := True;
    writeln(L.CommaText);              { expect: banana,cherry,first }
    L.Clear;
    L.Sorted := False;
    L.Text := 'one'#13#10'two three'#13#10;
    writeln(L.Count);                  { expect: 2 }
    writeln(L.CommaText);              { expect: one,"two three" }
    L.CommaText := 'a,"b c",d';
    writeln(L[1]);                     { expect: b c }
    L.Clear;
    L.Add('nick=bob');
    L.Values['chan'] := '#pascal';
    writeln(L.Values['NICK'] + ' ' + L.Values['chan'] + ' ' + L.Names[1]); { expect: bob #pascal chan }
    s := '';
    for i := 0 to L.Count - 1 do
      s := s + L[i] + ';';
    writeln(s);                        { expect: nick=bob;chan=#pascal; }
  finally
    L.Free;
  end;
end.
