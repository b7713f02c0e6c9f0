{ Sets over any ordinal base of up to 256 elements. }
type
  TCharSet = set of Char;
  TByteSet = set of Byte;
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TDays = set of TDay;
  TSmall = set of 0..63;
  TRec = record
    Chars: TCharSet;
    Days: TDays;
  end;
const
  Vowels = ['a', 'e', 'i', 'o', 'u'];
  Digits: TCharSet = ['0'..'9'];
  Weekend: TDays = [Sat, Sun];
var
  cs, cs2: TCharSet;
  bs: TByteSet;
  hs: set of 0..255;
  days: TDays;
  sm: TSmall;
  r: TRec;
  ch, lo, hi: Char;
  i, n: Integer;
  b: Byte;

function CountIn(const s: TCharSet): Integer;
var
  c: Char;
begin
  Result := 0;
  for c := #0 to #255 do
    if c in s then
      Inc(Result);
end;

procedure AddChar(var s: TCharSet; c: Char);
begin
  Include(s, c);
end;

begin
  cs := ['a'..'z', 'A'..'Z', '_'];
  writeln('q' in cs);                    { expect: True }
  writeln('5' in cs);                    { expect: False }
  writeln(#200 in cs);                   { expect: False }
  writeln(CountIn(cs));                  { expect: 53 }
  Include(cs, #255);
  writeln(#255 in cs);                   { expect: True }
  Exclude(cs, 'q');
  writeln('q' in cs);                    { expect: False }
  lo := 'x';
  hi := 'z';
  cs2 := [lo..hi, '0'];                  // variable elements
  writeln(CountIn(cs2));                 { expect: 4 }
  writeln(CountIn(cs + cs2));            { expect: 54 }
  writeln(CountIn(cs * cs2));            { expect: 3 }
  writeln(CountIn(cs - cs2));            { expect: 50 }
  writeln(cs2 <= cs);                    { expect: False }
  writeln((cs * cs2) <= cs);             { expect: True }
  writeln(cs >= (cs * cs2));             { expect: True }
  writeln(cs = cs);                      { expect: True }
  writeln(cs <> cs2);                    { expect: True }
  cs2 := [];
  writeln(CountIn(cs2));                 { expect: 0 }
  writeln(cs2 = []);                     { expect: True }
  AddChar(cs2, 'k');
  writeln('k' in cs2);                   { expect: True }
  // sets are values: a copy is not changed by the original
  cs := cs2;
  Include(cs2, 'm');
  writeln('m' in cs);                    { expect: False }
  // constants
  writeln('e' in Vowels);                { expect: True }
  writeln('7' in Digits);                { expect: True }
  writeln(Sun in Weekend);               { expect: True }
  // set of Byte and of 0..255
  bs := [1, 100, 200..210];
  b := 205;
  writeln(b in bs);                      { expect: True }
  writeln(99 in bs);                     { expect: False }
  n := 0;
  for i := 0 to 255 do
    if i in bs then
      Inc(n);
  writeln(n);                            { expect: 13 }
  // out-of-range elements in a constructor are ignored
  i := 300;
  hs := [i, -5, 255, 250..1000];
  n := 0;
  for i := 0 to 255 do
    if i in hs then
      Inc(n);
  writeln(n);                            { expect: 6 }
  writeln(1000 in hs);                   { expect: False }
  // enumerations and small sets
  days := [Mon..Wed] + Weekend;
  writeln(Tue in days);                  { expect: True }
  writeln(Fri in days);                  { expect: False }
  writeln(Weekend <= days);              { expect: True }
  writeln(days >= [Mon, Fri]);           { expect: False }
  writeln(days - [Mon..Sun] = []);       { expect: True }
  sm := [0, 63];
  writeln(63 in sm);                     { expect: True }
  // record fields
  r.Chars := ['a'..'c'];
  r.Days := [Fri];
  writeln(('b' in r.Chars) and (Fri in r.Days));  { expect: True }
  ch := 'c';
  writeln(ch in ['a', lo, 'c']);         { expect: True }
  writeln(ch in [lo..hi]);               { expect: False }
end.
