{ Initialised local variables get their value on every entry to the routine. }
type
  TPoint = record
    X, Y: Integer;
  end;
var
  g: Integer = 7;
  gs: set of Char = ['x', 'y'];
  gw: WideString = 'wide';

function Counter(step: Integer): Integer;
var
  i: Integer = 5;
  name: string = 'n';
  ratio: Double = 1.5;
  w: WideString = 'wide';
  twice: Integer = step * 2;   // any expression over the parameters
  chars: set of Char = ['a'..'c'];
begin
  i := i + step;
  name := name + IntToStr(i);
  if 'b' in chars then
    Result := i + twice + Length(w) + Round(ratio * 2)
  else
    Result := -1;
end;

function Outer: Integer;
var
  a: Integer = 1;

  procedure Inner;
  var
    b: Integer = 10;
  begin
    a := a + b;
  end;

begin
  Inner;
  Inner;
  Result := a;
end;

begin
  writeln(Counter(1));     { expect: 15 }
  writeln(Counter(1));     { expect: 15 }
  writeln(Counter(2));     { expect: 18 }
  writeln(g);              { expect: 7 }
  writeln(('y' in gs) and not ('z' in gs));  { expect: True }
  writeln(Length(gw));     { expect: 4 }
  writeln(Outer);          { expect: 21 }
end.
