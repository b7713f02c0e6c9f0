{ Procedural types and handlers assigned with @. }
type
  TIntFunc = function(x: Integer): Integer;
  TNotify = procedure(Sender: TObject) of object;
var
  f: TIntFunc;
  handler: TNotify;
  count: Integer;

function Double(x: Integer): Integer;
begin
  Result := x * 2;
end;

function Square(x: Integer): Integer;
begin
  Result := x * x;
end;

procedure OnClick(Sender: TObject);
begin
  count := count + 1;
end;

begin
  f := @Double;
  writeln(f(21));              { expect: 42 }
  f := @Square;
  writeln(f(5));               { expect: 25 }
  writeln(Assigned(f));        { expect: True }
  handler := @OnClick;
  count := 0;
  handler(nil);
  handler(nil);
  writeln(count);              { expect: 2 }
  handler := nil;
  writeln(Assigned(handler));  { expect: False }
end.
