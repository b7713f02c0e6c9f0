{ Typed constants: scalars, static arrays, records and nested ones, global and local. They are read-only. }
type
  TPoint = record
    X, Y: Integer;
  end;
  TEntry = record
    Name: string;
    Pos: TPoint;
    Flags: set of Char;
  end;
const
  N: Integer = 5;
  Ratio: Double = 2;
  Names: array[0..2] of string = ('a', 'b', 'c');
  Origin: TPoint = (X: 1; Y: 2);
  Grid: array[1..2, 1..3] of Integer = ((1, 2, 3), (4, 5, 6));
  Entries: array[0..1] of TEntry = (
    (Name: 'first'; Pos: (X: 10; Y: 20); Flags: ['a'..'c']),
    (Name: 'second'; Pos: (Y: 40; X: 30))
  );
  Letters: array[1..3] of Char = ('x', 'y', 'z');
var
  p: TPoint;
  i, sum: Integer;

function Describe(k: Integer): string;
const
  Words: array[0..2] of string = ('zero', 'one', 'two');
  Home: TPoint = (X: 7; Y: 8);
begin
  Result := Words[k] + ' ' + IntToStr(Home.X + Home.Y);
end;

begin
  writeln(N * 2);                         { expect: 10 }
  writeln(Ratio / 4);                     { expect: 0.5 }
  writeln(Names[0] + Names[1] + Names[2]); { expect: abc }
  writeln(Length(Names));                 { expect: 3 }
  writeln(Origin.X + Origin.Y);           { expect: 3 }
  writeln(Grid[2, 3]);                    { expect: 6 }
  sum := 0;
  for i := 1 to 3 do
    sum := sum + Grid[1, i];
  writeln(sum);                           { expect: 6 }
  writeln(Entries[1].Name);               { expect: second }
  writeln(Entries[1].Pos.X);              { expect: 30 }
  writeln('b' in Entries[0].Flags);       { expect: True }
  writeln('b' in Entries[1].Flags);       { expect: False }
  writeln(Letters[2]);                    { expect: y }
  writeln(Describe(2));                   { expect: two 15 }
  // a copy of a constant can be changed; the constant stays as it was
  p := Origin;
  p.X := 100;
  writeln(Origin.X);                      { expect: 1 }
  writeln(p.X);                           { expect: 100 }
end.
