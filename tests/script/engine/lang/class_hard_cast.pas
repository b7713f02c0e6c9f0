{ A cast to a class is checked when the value may be of another class: an object of another
  class (a script object or a host object) raises EInvalidCast instead of reaching fields,
  properties or methods it does not have. Casts that hold, up or down, and nil pass; a field
  of an object that is not of the field's class is refused however the object got there. }
type
  TItem = class
    N: Integer;
  end;
  TOther = class
    S: String;
  end;
  TMore = class(TItem)
    M: Integer;
  end;
procedure Put(var X: TObject; Y: TObject);
begin
  X := Y;
end;

var
  L, M: TStringList;
  it: TItem;
  other: TOther;
  more: TMore;
  o: TObject;
begin
  L := TStringList.Create;
  M := TStringList.Create;
  M.Add('inner');
  it := TItem.Create;
  it.N := 5;
  other := TOther.Create;
  more := TMore.Create;
  more.N := 7;
  L.AddObject('list', M);
  L.AddObject('item', it);
  writeln(TItem(L.Objects[1]).N, ' ', TStringList(L.Objects[0]).Count);  { expect: 5 1 }
  o := more;
  writeln(TItem(o).N, ' ', TMore(o).N, ' ', TObject(it) = it);         { expect: 7 7 True }
  o := nil;
  writeln(TItem(o) = nil);                                             { expect: True }
  try
    writeln(TItem(L.Objects[0]).N);
  except
    on E: Exception do
      writeln(E.ClassName, ': ', E.Message);                           { expect: EInvalidCast: Invalid class typecast }
  end;
  try
    o := other;
    TItem(o).N := 1;
  except
    on E: Exception do
      writeln(E.ClassName);                                            { expect: EInvalidCast }
  end;
  try
    writeln(TStringList(L.Objects[1]).Count);
  except
    on E: Exception do
      writeln(E.ClassName);                                            { expect: EInvalidCast }
  end;
  try
    o := it;
    writeln(TMore(o).M);
  except
    on E: Exception do
      writeln(E.ClassName);                                            { expect: EInvalidCast }
  end;
  writeln(other.S = '', ' ', it.N);                                     { expect: True 5 }
  { An object of another class put into a variable through a var parameter: its fields are
    still refused. }
  o := it;
  Put(TObject(it), other);
  try
    writeln(it.N);
  except
    on E: Exception do
      writeln(E.ClassName);                                            { expect: EInvalidCast }
  end;
  it := TItem(o);
  L.Free;
  M.Free;
  it.Free;
  other.Free;
  more.Free;
end.
