{ Default parameter values. }
function Greet(const Name: string; const Greeting: string = 'Hello'; Times: Integer = 1): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Times do
    Result := Result + Greeting + ' ' + Name + '.';
end;

begin
  writeln(Greet('Ann'));              { expect: Hello Ann. }
  writeln(Greet('Bob', 'Hi'));        { expect: Hi Bob. }
  writeln(Greet('Cy', 'Yo', 2));      { expect: Yo Cy.Yo Cy. }
end.
