{ Records, static and dynamic arrays. }
type
  TPoint = record
    X, Y: Integer;
    Name: string;
  end;
  TGrid = array[1..3, 1..3] of Integer;

var
  p, q: TPoint;
  arr: array[0..4] of Integer;
  shifted: array[5..7] of string;
  dyn, other: array of Integer;
  pts: array of TPoint;
  grid: TGrid;
  i, j: Integer;

function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
  Result.Name := 'p' + IntToStr(x);
end;

procedure MoveRight(var pt: TPoint);
begin
  pt.X := pt.X + 100;
end;

begin
  p.X := 1;
  p.Y := 2;
  p.Name := 'first';
  q := p;
  q.X := 50;
  writeln(IntToStr(p.X) + ' ' + IntToStr(q.X) + ' ' + q.Name); { expect: 1 50 first }
  q := MakePoint(7, 8);
  MoveRight(q);
  writeln(IntToStr(q.X) + ',' + IntToStr(q.Y) + ' ' + q.Name); { expect: 107,8 p7 }
  for i := 0 to 4 do
    arr[i] := i * i;
  writeln(arr[3] + arr[4]);          { expect: 25 }
  writeln(Low(arr) + High(arr));     { expect: 4 }
  shifted[6] := 'six';
  writeln(shifted[6]);               { expect: six }
  writeln(Length(shifted));          { expect: 3 }
  SetLength(dyn, 4);
  dyn[3] := 30;
  other := dyn;
  other[0] := 5;
  writeln(dyn[0] + dyn[3]);          { expect: 35 }
  SetLength(dyn, 6);
  writeln(Length(dyn));              { expect: 6 }
  writeln(High(dyn));                { expect: 5 }
  writeln(dyn[3]);                   { expect: 30 }
  SetLength(pts, 2);
  pts[1].X := 11;
  pts[1].Name := 'second';
  writeln(pts[1].Name + IntToStr(pts[1].X + pts[0].X)); { expect: second11 }
  for i := 1 to 3 do
    for j := 1 to 3 do
      grid[i, j] := i * 10 + j;
  writeln(grid[2, 3] + grid[3][1]);  { expect: 54 }
  SetLength(dyn, 0);
  writeln(Length(dyn));              { expect: 0 }
end.
