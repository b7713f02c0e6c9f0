{ Enumerations and sets. }
type
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
var
  c: TColor;
  s: TColors;
  ch: Char;
  n: Integer;
begin
  c := clGreen;
  writeln(Ord(c));                 { expect: 1 }
  writeln(Ord(High(TColor)));      { expect: 2 }
  s := [clRed, clBlue];
  writeln(clBlue in s);            { expect: True }
  writeln(clGreen in s);           { expect: False }
  Include(s, clGreen);
  Exclude(s, clRed);
  writeln(clGreen in s);           { expect: True }
  writeln(clRed in s);             { expect: False }
  s := s + [clRed];
  writeln(clRed in s);             { expect: True }
  s := [];
  writeln(clRed in s);             { expect: False }
  n := 0;
  for c := clRed to clBlue do
    n := n + Ord(c);
  writeln(n);                      { expect: 3 }
  ch := 'q';
  writeln(ch in ['a'..'z', '_']);  { expect: True }
  writeln('5' in ['a'..'z']);      { expect: False }
  if c = clBlue then
    writeln('blue');               { expect: blue }
end.
