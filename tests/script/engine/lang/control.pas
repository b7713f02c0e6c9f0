{ Statements: if, case, loops, break, continue, exit. }
var
  i, total: Integer;
  s: string;

function Classify(n: Integer): string;
begin
  case n of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'medium';
  else
    Result := 'large';
  end;
end;

function Command(const c: string): Integer;
begin
  case LowerCase(c) of
    'join': Result := 1;
    'part', 'leave': Result := 2;
  else
    Result := 0;
  end;
end;

function FirstOver(limit: Integer): Integer;
var
  k: Integer;
begin
  Result := -1;
  for k := 1 to 100 do
    if k * k > limit then
    begin
      Result := k;
      Exit;
    end;
end;

begin
  writeln(Classify(0) + ' ' + Classify(2) + ' ' + Classify(7) + ' ' + Classify(12)); { expect: zero small medium large }
  writeln(Command('JOIN') + Command('leave') + Command('x')); { expect: 3 }
  total := 0;
  for i := 10 downto 1 do
    total := total + i;
  writeln(total);                           { expect: 55 }
  total := 0;
  for i := 1 to 10 do
  begin
    if i = 3 then
      Continue;
    if i = 6 then
      Break;
    total := total + i;
  end;
  writeln(total);                           { expect: 12 }
  i := 0;
  repeat
    i := i + 2;
  until i >= 7;
  writeln(i);                               { expect: 8 }
  s := '';
  i := 3;
  while i > 0 do
  begin
    s := s + 'x';
    i := i - 1;
  end;
  writeln(s);                               { expect: xxx }
  for i := 5 to 1 do
    writeln('never');
  writeln(FirstOver(50));                   { expect: 8 }
  if (1 < 2) and not (2 < 1) then
    writeln('both')                         { expect: both }
  else
    writeln('neither');
  case 'b' of
    'a'..'c': writeln('abc');               { expect: abc }
  end;
end.
