{ 200,000 searches (Pos) for 8-character needles in a 1 KB string of text-like letters and
  spaces: some needles occur early, some late, one not at all. }
program PosBench;
var
  i, x, hits: Integer;
  kb: string;
  needles: array[0..15] of string;
begin
  kb := '';
  x := 1;
  for i := 1 to 1024 do
  begin
    x := (x * 75 + 74) mod 65537;
    kb := kb + Copy('etaoin shrdlucmf', x mod 16 + 1, 1);
  end;
  for i := 0 to 14 do
    needles[i] := Copy(kb, i * 67 + 1, 8);
  needles[15] := 'etaoinzz';
  hits := 0;
  for i := 1 to 200000 do
    hits := hits + Pos(needles[i mod 16], kb);
  writeln(hits);
end.
