{ div and mod by constants (computed without a division) agree with div and mod by the same
  divisor held in a variable, for dividends across the whole Int64 range and either sign. }
var
  bad, n, i: Integer;
  z: Int64;
  a: array[0..18] of Int64;

procedure Same(got, want: Int64; what: string);
begin
  if got <> want then
  begin
    writeln(what + ': ' + IntToStr(got) + ' <> ' + IntToStr(want));
    bad := bad + 1;
  end;
  n := n + 1;
end;

procedure Check(x: Int64);
var
  d: Int64;
begin
  { x is a local variable here; (x + z) an expression: the two forms the compiler specialises }
  d := 2;          Same(x div 2, x div d, 'div 2');           Same((x + z) mod 2, x mod d, 'mod 2');
  d := 3;          Same(x div 3, x div d, 'div 3');           Same((x + z) mod 3, x mod d, 'mod 3');
  d := 7;          Same((x + z) div 7, x div d, 'div 7');     Same(x mod 7, x mod d, 'mod 7');
  d := -7;         Same(x div -7, x div d, 'div -7');         Same((x + z) mod -7, x mod d, 'mod -7');
  d := 10;         Same(x div 10, x div d, 'div 10');         Same(x mod 10, x mod d, 'mod 10');
  d := 1000003;    Same((x + z) div 1000003, x div d, 'div 1000003'); Same(x mod 1000003, x mod d, 'mod 1000003');
  d := -1000000;   Same(x div -1000000, x div d, 'div -1000000'); Same(x mod -1000000, x mod d, 'mod -1000000');
  d := 4294967295; Same(x div 4294967295, x div d, 'div 2^32-1'); Same((x + z) mod 4294967295, x mod d, 'mod 2^32-1');
  d := 4294967297; Same(x div 4294967297, x div d, 'div 2^32+1'); Same(x mod 4294967297, x mod d, 'mod 2^32+1');
  d := 4294967296; Same(x div 4294967296, x div d, 'div 2^32');   Same(x mod 4294967296, x mod d, 'mod 2^32');
  d := 1;          Same(x div 1, x div d, 'div 1');           Same(x mod 1, x mod d, 'mod 1');
  d := -2;         Same(x div -2, x div d, 'div -2');         Same(x mod -2, x mod d, 'mod -2');
  d := High(Int64); Same(x div High(Int64), x div d, 'div max'); Same(x mod High(Int64), x mod d, 'mod max');
  d := Low(Int64); Same(x div Low(Int64), x div d, 'div min'); Same((x + z) mod Low(Int64), x mod d, 'mod min');
end;

begin
  a[0] := 0;             a[1] := 1;             a[2] := -1;
  a[3] := 7;             a[4] := -7;            a[5] := 2147483647;
  a[6] := -2147483647 - 1; a[7] := 4294967295;  a[8] := 4294967296;
  a[9] := -4294967296;   a[10] := High(Int64);  a[11] := Low(Int64);
  a[12] := Low(Int64) + 1; a[13] := 123456789012345; a[14] := -987654321987;
  a[15] := 5000015;      a[16] := 4294967294;   a[17] := 8589934591;
  a[18] := -1000003;
  z := 0;
  for i := 0 to 18 do
    Check(a[i]);
  writeln(IntToStr(bad) + ' of ' + IntToStr(n) + ' differ'); { expect: 0 of 532 differ }
  writeln(-7 div 2, ' ', -7 mod 2, ' ', 7 mod -2);           { expect: -3 -1 1 }
  z := -9;
  writeln(z div 4, ' ', z mod 4, ' ', z div -4, ' ', z mod -4); { expect: -2 -1 2 -1 }
  writeln(Low(Int64) div 2);                                  { expect: -4611686018427387904 }
  writeln(Low(Int64) mod 10);                                 { expect: -8 }
end.
