{ The statement and expression forms the compiler fuses (`if e <op> k`, `if a <op> b`,
  `v := w <op> k`, `v := v <op> e`, Inc/Dec of a variable, operations on two variables or on an
  expression and a variable) keep the meaning of the separate operations. }
var
  i, j, s, n: Integer;
  big, g: Int64;
  b: Byte;

function Bump: Integer;
begin
  s := s + 100; { the variable changes while the right side is evaluated }
  Result := 1;
end;

procedure IncDec;
var
  x, y: Integer;
  q: Int64;
begin
  x := MaxInt;
  Inc(x);
  writeln(x);                       { expect: -2147483648 }
  Dec(x);
  writeln(x);                       { expect: 2147483647 }
  y := 10;
  Inc(y, x - 2147483600);
  Dec(y, 3);
  writeln(y);                       { expect: 54 }
  q := High(Int64);
  Inc(q);
  writeln(q = Low(Int64));          { expect: True }
  q := 5;
  Inc(q, q * 1000000000000);
  writeln(q);                       { expect: 5000000000005 }
  s := 1;
  Inc(s, Bump);                     { the step first, then the variable }
  writeln(s);                       { expect: 102 }
  x := 7; y := 9;
  writeln((x < y) and (y - x = 2) and (x * y = 63) and not (x >= y)); { expect: True }
  writeln(x * 3 + y, ' ', x * 3 - y, ' ', (x + 1) * y, ' ', x * 3 < y); { expect: 30 12 72 False }
end;

procedure Locals;
var
  x, y: Integer;
  q: Int64;
begin
  x := MaxInt;
  y := x + 1;
  writeln(y);                       { expect: -2147483648 }
  q := 3000000000;
  q := q * 4;
  writeln(q);                       { expect: 12000000000 }
  x := 5;
  x := x - 7;
  writeln(x);                       { expect: -2 }
  x := 10;
  x := x + x * 2;
  writeln(x);                       { expect: 30 }
  if x * 2 > 59 then writeln('gt') else writeln('le'); { expect: gt }
  if x div 7 <> 4 then writeln('ne') else writeln('eq'); { expect: eq }
end;

begin
  IncDec;
  Locals;
  n := 0;
  for i := 1 to 30 do
  begin
    if i mod 3 = 0 then n := n + 1;
    if i * 2 >= 50 then n := n + 100;
    if i + 1 < i * 2 - 5 then n := n + 10000;
  end;
  writeln(n);                       { expect: 240610 }
  i := 3; j := 4;
  if i * j = j * i then writeln('eq'); { expect: eq }
  if i - j < j - i then writeln('lt'); { expect: lt }
  if i - j > j - i then writeln('gt') else writeln('not gt'); { expect: not gt }
  i := MaxInt;
  i := i + 1;
  writeln(i);                       { expect: -2147483648 }
  j := 1000000;
  i := j * 5000;
  writeln(i);                       { expect: 705032704 }
  i := -5;
  j := i - MaxInt;
  writeln(j);                       { expect: 2147483644 }
  big := 1 shl 40;
  g := big * 3;
  writeln(g);                       { expect: 3298534883328 }
  b := 250;
  b := b + 10;
  writeln(b);                       { expect: 4 }
  s := 1;
  s := s + Bump;
  writeln(s);                       { expect: 2 }
  s := 1;
  s := s - Bump;
  writeln(s);                       { expect: 0 }
  i := MaxInt;
  i := i + i;
  writeln(i);                       { expect: -2 }
  i := 5; j := 6;
  Inc(i);
  Dec(j, 2);
  writeln(i * j, ' ', i - j, ' ', i < j, ' ', j + 1 - i, ' ', (i + j) mod j); { expect: 24 2 False -1 2 }
end.
