{ Integer arithmetic, precedence and the narrow integer types. }
var
  i: Integer;
  b: Byte;
  w: Word;
  c: Cardinal;
  big: Int64;
begin
  writeln(2 + 3 * 4);          { expect: 14 }
  writeln((2 + 3) * 4);        { expect: 20 }
  writeln(-7 div 2);           { expect: -3 }
  writeln(-7 mod 2);           { expect: -1 }
  writeln(7 mod -2);           { expect: 1 }
  writeln(1 shl 10);           { expect: 1024 }
  writeln($FF shr 4);          { expect: 15 }
  writeln(5 and 3);            { expect: 1 }
  writeln(5 or 3);             { expect: 7 }
  writeln(5 xor 3);            { expect: 6 }
  writeln(not 0);              { expect: -1 }
  i := 2147483647;
  i := i + 1;
  writeln(i);                  { expect: -2147483648 }
  b := 250;
  b := b + 10;
  writeln(b);                  { expect: 4 }
  w := 0;
  w := w - 1;
  writeln(w);                  { expect: 65535 }
  c := 4294967295;
  writeln(c);                  { expect: 4294967295 }
  big := 1 shl 40;
  writeln(big);                { expect: 1099511627776 }
  i := 10;
  Inc(i);
  Inc(i, 5);
  Dec(i, 2);
  writeln(i);                  { expect: 14 }
  writeln(Odd(i));             { expect: False }
  writeln(Abs(-5));            { expect: 5 }
  writeln(Sqr(9));             { expect: 81 }
  writeln(Succ(4) + Pred(4));  { expect: 8 }
  writeln(High(Byte));         { expect: 255 }
  writeln(Low(Integer));       { expect: -2147483648 }
  writeln(MaxInt);             { expect: 2147483647 }
  writeln(Max(3, 9) - Min(3, 9)); { expect: 6 }
end.
