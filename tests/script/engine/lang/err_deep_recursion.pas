function Down(n: Integer): Integer;
begin
  Result := Down(n + 1) + 1;   { expect error 3:13: Stack overflow }
end;
begin
  writeln(Down(0));
end.
