{ WideString holds UTF-16 code units; String holds UTF-8 bytes. }
type
  TRec = record
    Name: WideString;
    Tag: WideChar;
  end;
var
  w, w2: WideString;
  s: String;
  c: WideChar;
  ch: Char;
  i, n: Integer;
  arr: array of WideString;
  fixed: array[1..2] of WideString;
  r: TRec;
  v: Variant;

procedure AddBang(var x: WideString);
begin
  x := x + '!';
end;

function Twice(const x: WideString): WideString;
begin
  Result := x + x;
end;

begin
  w := UTF8Decode('h' + #$C3#$A9 + 'llo');
  writeln(Length(w));                        { expect: 5 }
  writeln(Ord(w[2]));                        { expect: 233 }
  writeln(Length(UTF8Encode(w)));            { expect: 6 }
  s := w;                                    // implicit WideString -> String (UTF-8)
  writeln(s = 'h' + #$C3#$A9 + 'llo');       { expect: True }
  writeln(Length(s));                        { expect: 6 }
  w2 := s;                                   // and back
  writeln(w2 = w);                           { expect: True }
  // a character outside the basic plane takes two code units; the round trip is exact
  w := UTF8Decode(#$F0#$9F#$98#$80);
  writeln(Length(w));                        { expect: 2 }
  writeln(Ord(w[1]) = $D83D);                { expect: True }
  writeln(UTF8Encode(w) = #$F0#$9F#$98#$80); { expect: True }
  // UTF8Decode is lenient: a byte that is no part of a UTF-8 form stands for its Windows-1252
  // character (Latin text keeps its accents, quotes and euro signs), an overlong form decodes
  // to its bits
  w := UTF8Decode('a' + #$FF + 'b');
  writeln(Length(w));                        { expect: 3 }
  writeln(Ord(w[2]));                        { expect: 255 }
  w := UTF8Decode('caf' + #$E9 + ' ' + #$80 + #$C0#$80 + #$E9#$FF);
  writeln(Length(w));                        { expect: 9 }
  writeln(Ord(w[4]), ' ', Ord(w[6]), ' ', Ord(w[7]), ' ', Ord(w[8]), ' ', Ord(w[9])); { expect: 233 8364 0 233 255 }
  w := UTF8Decode(#$F4#$90#$80#$80);
  writeln(Length(w), ' ', Ord(w[1]) = $D800); { expect: 2 True }
  // a lone surrogate written back becomes U+FFFD
  w := UTF8Decode('a');
  w := w + WideChar($D800);
  writeln(Length(UTF8Encode(w)));            { expect: 4 }
  // characters
  ch := 'x';
  c := ch;
  writeln(Ord(c));                           { expect: 120 }
  c := WideChar($20AC);
  w := c;
  writeln(Length(w));                        { expect: 1 }
  s := c;
  writeln(Length(s));                        { expect: 3 }
  writeln(Ord(WideChar(65)));                { expect: 65 }
  writeln(Chr(66));                          { expect: B }
  // concatenation, comparison, indexing
  w := 'abc';
  w := w + c + 'd' + ch;
  writeln(Length(w));                        { expect: 6 }
  writeln(w[4] = WideChar($20AC));           { expect: True }
  w[1] := 'A';
  w[2] := WideChar($E9);
  writeln(UTF8Encode(Copy(w, 1, 3)) = 'A' + #$C3#$A9 + 'c');  { expect: True }
  writeln(WideString('abc') < WideString('abd'));             { expect: True }
  writeln(w = 'abc');                        { expect: False }
  w := 'abc';
  writeln(w = 'abc');                        { expect: True }
  writeln('abc' = w);                        { expect: True }
  // library routines
  w := UTF8Decode('  h' + #$C3#$A9 + 'llo w' + #$C3#$B6 + 'rld  ');
  w := Trim(w);
  writeln(Length(w));                        { expect: 11 }
  writeln(Pos('llo', w));                    { expect: 3 }
  writeln(Pos(WideChar($F6), w));            { expect: 8 }
  writeln(UTF8Encode(UpperCase(Copy(w, 7, 5))));   { expect: WÖRLD }
  writeln(UTF8Encode(LowerCase(WideString('ABC'))));  { expect: abc }
  Delete(w, 1, 6);
  writeln(Length(w));                        { expect: 5 }
  Insert('>', w, 1);
  writeln(UTF8Encode(Copy(w, 1, 2)));        { expect: >w }
  writeln(Length(TrimLeft(WideString('  x '))));   { expect: 2 }
  writeln(Length(TrimRight(WideString('  x '))));  { expect: 3 }
  w := StringOfChar(WideChar($263A), 3);
  writeln(Length(w));                        { expect: 3 }
  writeln(Length(UTF8Encode(w)));            { expect: 9 }
  w := IntToStr(42);
  writeln(w);                                { expect: 42 }
  writeln(High(w));                          { expect: 2 }
  SetLength(w, 4);
  writeln(Length(w));                        { expect: 4 }
  // var parameters, results, arrays, records, variants
  w := 'hi';
  AddBang(w);
  writeln(w);                                { expect: hi! }
  writeln(Twice(w));                         { expect: hi!hi! }
  SetLength(arr, 2);
  arr[0] := 'one';
  arr[1] := arr[0] + 'two';
  writeln(arr[1]);                           { expect: onetwo }
  fixed[2] := UTF8Decode(#$C3#$A9);
  writeln(Length(fixed[2]));                 { expect: 1 }
  r.Name := 'rec';
  r.Tag := 'z';
  writeln(r.Name + r.Tag);                   { expect: recz }
  v := UTF8Decode(#$C3#$A9);
  s := v;
  writeln(Length(s));                        { expect: 2 }
  w := v;
  writeln(Length(w));                        { expect: 1 }
  n := 0;
  for i := 1 to Length(w2) do
    if w2[i] > #127 then
      Inc(n);
  writeln(n);                                { expect: 1 }
  case w2 of
    'x': writeln('no');
    'h' + #$C3#$A9 + 'llo': writeln('case works');  { expect: case works }
  end;
end.
