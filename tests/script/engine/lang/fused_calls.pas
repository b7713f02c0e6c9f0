{ Arguments read straight from the caller's frame (a local, a local plus or minus a constant, a
  constant), `if a <op> b` on two variables and `v := w` of two locals keep the meaning of the
  separate operations: 32-bit parameters truncate, var parameters still pass the variable. }
var
  ga, gb: Integer;

function Echo(v: Integer): Integer;
begin
  Result := v;
end;

function Pick(a, b, c: Integer): Integer;
begin
  if a < b then
    Result := c
  else if a = b then
    Result := b
  else
    Result := a;
end;

procedure Twice(var v: Integer);
begin
  v := v * 2;
end;

function Copy64(q: Int64): Integer;
var
  r: Integer;
begin
  r := 0;
  Result := r;
  r := Echo(q);
  Result := r;
end;

procedure Locals;
var
  x, y, z: Integer;
  big: Int64;
  f: Double;
begin
  x := MaxInt;
  writeln(Echo(x + 1));           { expect: -2147483648 }
  writeln(Echo(x - 2147483647));  { expect: 0 }
  big := 4294967297;
  writeln(Echo(big));             { expect: 1 }
  writeln(Copy64(big + 1));       { expect: 2 }
  writeln(Echo(-7));              { expect: -7 }
  y := 3;
  z := 9;
  writeln(Pick(y, z, 42));        { expect: 42 }
  writeln(Pick(z, y, 42));        { expect: 9 }
  writeln(Pick(y, y, 42));        { expect: 3 }
  writeln(Pick(y - 1, y, z + 1)); { expect: 10 }
  Twice(y);
  writeln(y);                     { expect: 6 }
  f := 2.5;
  writeln(Echo(Trunc(f)));        { expect: 2 }
end;

begin
  Locals;
  ga := 5;
  gb := 6;
  if ga < gb then
    writeln('less')               { expect: less }
  else
    writeln('not less');
  if ga >= gb then
    writeln('wrong')
  else
    writeln('right');             { expect: right }
  writeln(Pick(ga, gb, ga + gb)); { expect: 11 }
end.
