{ TStringList: objects, sorting and duplicates, names and values, delimiters, events, copying. }
type
  TItem = class
    Name: string;
  end;

var
  L, M: TStringList;
  i, changes, changings: Integer;
  s: string;
  Item: TItem;

procedure Changed(Sender: TObject);
begin
  changes := changes + 1;
end;

procedure Changing(Sender: TObject);
begin
  changings := changings + 1;
end;

function ByLength(List: TStringList; Index1, Index2: Integer): Integer;
begin
  Result := Length(List[Index1]) - Length(List[Index2]);
end;

function Joined(List: TStrings): string;
var
  k: Integer;
begin
  Result := '';
  for k := 0 to List.Count - 1 do
  begin
    if k > 0 then
      Result := Result + '|';
    Result := Result + List[k];
  end;
end;

begin
  L := TStringList.Create;
  M := TStringList.Create;
  { objects travel with their strings }
  L.AddObject('one', M);
  L.InsertObject(0, 'zero', nil);
  L.Add('two');
  writeln(L.IndexOfObject(M));                 { expect: 1 }
  M.Add('inner');
  writeln(TStringList(L.Objects[1])[0]);       { expect: inner }
  writeln(L.Objects[0] = nil);                 { expect: True }
  Item := TItem.Create;
  Item.Name := 'script object';
  L.Objects[0] := Item;
  writeln(TItem(L.Objects[0]).Name);           { expect: script object }
  writeln(L.Objects[0] = Item);                { expect: True }
  writeln(L.IndexOfObject(Item));              { expect: 0 }
  L.Exchange(0, 2);
  writeln(Joined(L) + ' ' + IntToStr(L.IndexOfObject(M))); { expect: two|one|zero 1 }
  L.Move(0, 2);
  writeln(Joined(L));                          { expect: one|zero|two }
  writeln(L.IndexOfObject(M));                 { expect: 0 }

  { sorted lists: Find, duplicates }
  L.Clear;
  L.Sorted := True;
  L.Add('pear');
  L.Add('Apple');
  L.Add('fig');
  writeln(L.Add('apple'));                     { expect: 0 }
  writeln(Joined(L));                          { expect: Apple|fig|pear }
  writeln(L.Find('FIG', i));                   { expect: True }
  writeln(i);                                  { expect: 1 }
  writeln(L.Find('grape', i));                 { expect: False }
  writeln(i);                                  { expect: 2 }
  L.Duplicates := dupAccept;
  L.Add('fig');
  writeln(Joined(L));                          { expect: Apple|fig|fig|pear }
  L.Duplicates := dupError;
  try
    L.Add('PEAR');
  except
    on E: EStringListError do
      writeln(E.Message);                      { expect: String list does not allow duplicates }
  end;
  try
    L.Insert(0, 'x');
  except
    on E: EStringListError do
      writeln(E.Message);                      { expect: Operation not allowed on sorted list }
  end;
  L.CaseSensitive := True;
  writeln(L.IndexOf('apple'));                 { expect: -1 }
  writeln(L.IndexOf('Apple'));                 { expect: 0 }
  L.Sorted := False;
  L.Duplicates := dupIgnore;
  L.CaseSensitive := False;

  { unsorted Sort, CustomSort }
  L.Text := 'ccc'#10'a'#13'bb'#13#10'dddd';
  writeln(L.Count);                            { expect: 4 }
  L.Sort;
  writeln(Joined(L));                          { expect: a|bb|ccc|dddd }
  L.CommaText := 'xx,y,zzzz,www';
  L.CustomSort(@ByLength);
  writeln(Joined(L));                          { expect: y|xx|www|zzzz }
  writeln(L.Text = 'y'#13#10'xx'#13#10'www'#13#10'zzzz'#13#10); { expect: True }

  { names and values }
  L.Clear;
  L.Add('Nick=bob');
  L.Add('Chan=#pascal');
  L.Add('plain');
  writeln(L.IndexOfName('CHAN'));              { expect: 1 }
  writeln(L.Names[0] + ' ' + L.ValueFromIndex[1] + ' [' + L.Names[2] + ']'); { expect: Nick #pascal [] }
  L.Values['nick'] := 'alice';
  writeln(L[0]);                               { expect: nick=alice }
  L.Values['Nick'] := '';
  writeln(L.Count);                            { expect: 2 }
  L.NameValueSeparator := ':';
  L.Add('server:irc.example.org');
  writeln(L.Values['SERVER']);                 { expect: irc.example.org }
  L.ValueFromIndex[2] := 'localhost';
  writeln(L[2]);                               { expect: server:localhost }
  L.NameValueSeparator := '=';

  { delimiters and quoting }
  L.Clear;
  L.Delimiter := ';';
  L.QuoteChar := '''';
  L.DelimitedText := 'a b;''c;d'';e';
  writeln(L.Count);                            { expect: 4 }
  writeln(Joined(L));                          { expect: a|b|c;d|e }
  L.StrictDelimiter := True;
  L.DelimitedText := 'a b;c';
  writeln(Joined(L));                          { expect: a b|c }
  writeln(L.DelimitedText);                    { expect: a b;c }
  L.CommaText := 'say "hi",,x';
  writeln(L.Count);                            { expect: 4 }
  writeln(L.CommaText);                        { expect: say,hi,,x }
  L.CommaText := '"say ""hi""",,x';
  writeln(L[0]);                               { expect: say "hi" }
  writeln(L.CommaText);                        { expect: "say ""hi""",,x }

  { copying and comparing }
  M.Assign(L);
  writeln(M.Equals(L));                        { expect: True }
  M.Add('more');
  writeln(M.Equals(L));                        { expect: False }
  M.AddStrings(L);
  writeln(M.Count);                            { expect: 7 }
  L.Capacity := 100;
  writeln(L.Capacity >= 100);                  { expect: True }

  { change events, held back between BeginUpdate and EndUpdate }
  L.OnChange := @Changed;
  L.OnChanging := @Changing;
  L.Add('x');
  L.Delete(0);
  writeln(IntToStr(changes) + ' ' + IntToStr(changings)); { expect: 2 2 }
  L.BeginUpdate;
  for i := 1 to 10 do
    L.Add(IntToStr(i));
  L.EndUpdate;
  writeln(changes);                            { expect: 3 }
  L.OnChange := nil;
  L.Add('y');
  writeln(changes);                            { expect: 3 }

  { index errors are script exceptions }
  try
    L.Delete(99);
  except
    on E: EStringListError do
      writeln(E.Message);                      { expect: List index out of bounds (99) }
  end;
  try
    L.Objects[-1] := nil;
  except
    writeln(ExceptionMessage);                 { expect: List index out of bounds (-1) }
  end;
  L.Free;
  M.Free;
end.
