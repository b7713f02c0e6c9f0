{ with over records and objects. }
type
  TRec = record
    A, B: Integer;
  end;
var
  r: TRec;
  L: TStringList;
begin
  with r do
  begin
    A := 3;
    B := A * 2;
  end;
  writeln(r.A + r.B);            { expect: 9 }
  L := TStringList.Create;
  with L do
  begin
    Add('x');
    Add('y');
    writeln(Count);              { expect: 2 }
  end;
  L.Free;
end.
