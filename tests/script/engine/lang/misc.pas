(* Odds and ends: comment styles, letter case, uses, Exit with a value, external routines. *)
PROGRAM Misc;
USES SysUtils, Classes;

function strlen(const s: string): Integer; external 'strlen@libc.so.6';

// a line comment
function FirstNegative(const items: array of Integer): Integer;
var
  k: Integer;
begin
  for k := 0 to High(items) do
    if items[k] < 0 then
      Exit(k);
  Result := -1;
end;

Var
  Total: INTEGER;
BEGIN
  total := $1F + 1;          { comment } (* another *)
  WriteLn(TOTAL);            { expect: 32 }
  writeln(FirstNegative([3, 4, -1, 5]));   { expect: 2 }
  writeln(FirstNegative([]));              { expect: -1 }
  writeln(strlen('abcd'));                 { expect: 4 }
  writeln(1.5e3);                          { expect: 1500 }
END.
