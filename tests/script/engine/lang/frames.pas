{ Frames of numbers only and frames holding strings and variants share the value stack: an
  exception leaving a numeric frame must leave nothing behind for the next frame. }
var
  depth: Integer;

function Boom(n: Integer): Integer;
begin
  if n = 0 then
    raise Exception.Create('deep');
  Result := Boom(n - 1) + 1;
end;

function Names(n: Integer): string;
var
  s: string;
  v: Variant;
begin
  s := IntToStr(n);
  v := s + '!';
  Result := s + v;
end;

function Scale(x: Double; k: Integer): Double;
var
  f: Double;
begin
  f := k;
  Result := x * f;
end;

function Outer(n: Integer): Integer;
var
  acc: Integer;

  procedure Add(k: Integer);
  begin
    acc := acc + k;
    depth := depth + 1;
  end;

begin
  acc := 0;
  Add(n);
  Add(n * 2);
  Result := acc;
end;

function Narrow(b: Byte): Byte;
begin
  Result := b + 1;
end;

function Sign(n: Integer): Integer;
begin
  if n < 0 then
    Result := -1
  else if n > 0 then
    Result := 1
  else
    Result := 0;
end;

begin
  try
    Boom(5);
  except
    on E: Exception do
      writeln(E.Message);                             { expect: deep }
  end;
  writeln(Names(7));                                  { expect: 77! }
  writeln(Scale(1.5, 4));                             { expect: 6 }
  writeln(Outer(5));                                  { expect: 15 }
  writeln(depth);                                     { expect: 2 }
  writeln(Narrow(255));                               { expect: 0 }
  writeln(Sign(-9) + Sign(0) * 10 + Sign(3) * 100);   { expect: 99 }
  depth := 300;
  if depth >= 300 then
    writeln('global');                                { expect: global }
end.
