{ SizeOf of the simple and structured types, as a 64-bit Delphi lays them out. }
type
  TColor = (cRed, cGreen, cBlue);
  TPair = record
    B: Byte;
    I: Integer;
  end;
  TMixed = record
    C: Char;
    D: Double;
    W: Word;
  end;
  TObj = class
  end;
var
  p: TPair;
  x: Single;
  arr: array[1..4] of Word;
begin
  writeln(SizeOf(Byte), ' ', SizeOf(ShortInt), ' ', SizeOf(Word), ' ', SizeOf(SmallInt));  { expect: 1 1 2 2 }
  writeln(SizeOf(Integer), ' ', SizeOf(Cardinal), ' ', SizeOf(LongInt), ' ', SizeOf(Int64));  { expect: 4 4 4 8 }
  writeln(SizeOf(Single), ' ', SizeOf(Double), ' ', SizeOf(x));  { expect: 4 8 4 }
  writeln(SizeOf(Char), ' ', SizeOf(WideChar), ' ', SizeOf(Boolean));  { expect: 1 2 1 }
  writeln(SizeOf(string), ' ', SizeOf(TObj), ' ', SizeOf(Pointer));  { expect: 8 8 8 }
  writeln(SizeOf(TColor), ' ', SizeOf(TPair), ' ', SizeOf(p), ' ', SizeOf(TMixed));  { expect: 1 8 8 24 }
  writeln(SizeOf(arr));  { expect: 8 }
end.
