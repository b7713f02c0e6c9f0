{ Objects kept in a string list come back as the same objects: host objects (another string list)
  and script objects compare equal to what was stored, keep their class, and IndexOfObject finds
  them. }
type
  TItem = class
    N: Integer;
  end;
var
  L, M, Other: TStringList;
  it: TItem;
begin
  L := TStringList.Create;
  M := TStringList.Create;
  Other := TStringList.Create;
  M.Add('inner');
  it := TItem.Create;
  it.N := 5;
  L.AddObject('list', M);
  L.AddObject('item', it);
  L.AddObject('none', nil);
  writeln(L.Objects[0] = M, ' ', L.Objects[0] <> M, ' ', L.Objects[0] = Other);  { expect: True False False }
  writeln(L.Objects[1] = it, ' ', TItem(L.Objects[1]).N);                         { expect: True 5 }
  writeln(L.Objects[2] = nil, ' ', L.Objects[0] = nil);                            { expect: True False }
  writeln(TStringList(L.Objects[0]).Strings[0]);                                   { expect: inner }
  writeln(L.Objects[0].ClassName, ' ', L.Objects[0] is TStringList, ' ', L.Objects[1].ClassName);  { expect: TStringList True TItem }
  writeln(L.IndexOfObject(M), ' ', L.IndexOfObject(it), ' ', L.IndexOfObject(Other));  { expect: 0 1 -1 }
  L.Free;
  M.Free;
  Other.Free;
  it.Free;
end.
