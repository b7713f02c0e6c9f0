{ Recursive Fibonacci: the cost of script calls. }
program Fib;

function fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := fib(n - 1) + fib(n - 2);
end;

begin
  writeln(fib(30));
end.
