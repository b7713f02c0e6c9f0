{ Building a string from 200,000 IntToStr pieces, then 200,000 Copy/Pos calls on a 1 KB string. }
program Strings;
var
  i, hits: Integer;
  s, kb, piece: string;
begin
  s := '';
  for i := 1 to 200000 do
    s := s + IntToStr(i);
  kb := '';
  for i := 1 to 100 do
    kb := kb + 'abcdefghi' + Chr(48 + i mod 10);
  kb := kb + StringOfChar('x', 24);
  hits := 0;
  for i := 1 to 200000 do
  begin
    piece := Copy(kb, i mod 1000 + 1, 10);
    hits := hits + Pos(piece, kb);
  end;
  writeln(Length(s));
  writeln(Length(kb));
  writeln(hits);
end.
