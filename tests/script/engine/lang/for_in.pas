{ for X in ... do over arrays, strings, wide strings, sets and string lists. }
type
  TDay = (Mon, Tue, Wed, Thu, Fri);
  TPoint = record
    X, Y: Integer;
  end;
var
  nums: array of Integer;
  fixed: array[3..5] of string;
  pts: array[0..1] of TPoint;
  n, total: Integer;
  s, out: string;
  c: Char;
  wc: WideChar;
  w: WideString;
  d: TDay;
  days: set of TDay;
  letters: set of Char;
  b: Byte;
  bytes: set of Byte;
  sl: TStringList;
  p: TPoint;

function SumOf(const a: array of Integer): Integer;
var
  x: Integer;
begin
  Result := 0;
  for x in a do
    Result := Result + x;
end;

begin
  SetLength(nums, 4);
  nums[0] := 1; nums[1] := 2; nums[2] := 3; nums[3] := 4;
  total := 0;
  for n in nums do
    total := total + n;
  writeln(total);                   { expect: 10 }
  writeln(SumOf([5, 6, 7]));        { expect: 18 }
  SetLength(nums, 0);
  total := 0;
  for n in nums do
    total := total + 1;
  writeln(total);                   { expect: 0 }
  fixed[3] := 'a'; fixed[4] := 'b'; fixed[5] := 'c';
  out := '';
  for s in fixed do
    out := out + s + ',';
  writeln(out);                     { expect: a,b,c, }
  pts[0].X := 1; pts[1].X := 2;
  total := 0;
  for p in pts do
    total := total + p.X;
  writeln(total);                   { expect: 3 }
  out := '';
  for c in 'hello' do
    if c <> 'l' then
      out := out + UpCase(c);
  writeln(out);                     { expect: HEO }
  w := UTF8Decode('a' + #$C3#$A9 + 'b');
  total := 0;
  for wc in w do
    total := total + Ord(wc);
  writeln(total);                   { expect: 428 }
  days := [Tue, Thu, Fri];
  out := '';
  for d in days do
    out := out + IntToStr(Ord(d));
  writeln(out);                     { expect: 134 }
  letters := ['z', 'b', #200];
  out := '';
  for c in letters do
    out := out + IntToStr(Ord(c)) + '.';
  writeln(out);                     { expect: 98.122.200. }
  bytes := [0, 255, 7];
  total := 0;
  for b in bytes do
    total := total + b;
  writeln(total);                   { expect: 262 }
  // break and continue
  total := 0;
  for b in bytes do
  begin
    if b = 0 then
      continue;
    if b = 255 then
      break;
    total := total + b;
  end;
  writeln(total);                   { expect: 7 }
  sl := TStringList.Create;
  sl.Add('x');
  sl.Add('y');
  out := '';
  for s in sl do
    out := out + s;
  writeln(out);                     { expect: xy }
  sl.Free;
end.
