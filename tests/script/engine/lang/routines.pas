{ Procedures and functions: parameter modes, results, forward declarations, nesting, recursion. }
var
  g: Integer;
  a, b: string;

procedure Swap(var x, y: string);
var
  t: string;
begin
  t := x;
  x := y;
  y := t;
end;

procedure SetOut(out v: Integer);
begin
  v := 99;
end;

function Twice(const s: string): string;
begin
  Twice := s + s;
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then
    Result := False
  else
    Result := IsEven(n - 1);
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then
    Result := True
  else
    Result := IsOdd(n - 1);
end;

function Outer(n: Integer): Integer;
var
  acc: Integer;

  procedure Add(k: Integer);
  begin
    acc := acc + k * n;
  end;

begin
  acc := 0;
  Add(1);
  Add(2);
  Result := acc;
end;

procedure Bump;
begin
  g := g + 1;
end;

function Fact(n: Int64): Int64;
begin
  if n <= 1 then
    Result := 1
  else
    Result := n * Fact(n - 1);
end;

procedure Fill(var arr: array of Integer);
var
  k: Integer;
begin
  for k := 0 to High(arr) do
    arr[k] := k * 10;
end;

function Sum(const items: array of Integer): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := 0 to High(items) do
    Result := Result + items[k];
end;

var
  n: Integer;
  d: array of Integer;
begin
  a := 'left';
  b := 'right';
  Swap(a, b);
  writeln(a + ' ' + b);         { expect: right left }
  SetOut(n);
  writeln(n);                   { expect: 99 }
  writeln(Twice('ab'));         { expect: abab }
  writeln(IsEven(10));          { expect: True }
  writeln(IsOdd(7));            { expect: True }
  writeln(Outer(3));            { expect: 9 }
  g := 0;
  Bump;
  Bump();
  writeln(g);                   { expect: 2 }
  writeln(Fact(20));            { expect: 2432902008176640000 }
  writeln(Sum([1, 2, 3, 4]));   { expect: 10 }
  SetLength(d, 3);
  Fill(d);
  writeln(d[2]);                { expect: 20 }
end.
