{ Routines assigned to procedural variables without @, and procedural variables called without arguments. }
type
  TProc = procedure;
  TIntFunc = function(x: Integer): Integer;
  TCounter = function: Integer;
  TButton = class
    OnClick: TNotifyEvent;
    procedure Click;
  end;
  TForm = class
    Clicks: Integer;
    Btn: TButton;
    procedure ButtonClick(Sender: TObject);
    procedure Wire;
  end;
var
  p: TProc;
  f: TIntFunc;
  g: TCounter;
  calls: Integer;
  form: TForm;

procedure TButton.Click;
begin
  if Assigned(OnClick) then
    OnClick(Self);
end;

procedure TForm.ButtonClick(Sender: TObject);
begin
  Clicks := Clicks + 1;
end;

procedure TForm.Wire;
begin
  Btn := TButton.Create;
  Btn.OnClick := ButtonClick;
end;

procedure Bump;
begin
  calls := calls + 1;
end;

function Triple(x: Integer): Integer;
begin
  Result := x * 3;
end;

procedure Run(action: TProc; times: Integer);
var
  k: Integer;
begin
  for k := 1 to times do
    action;
end;

function Apply(fn: TIntFunc; x: Integer): Integer;
begin
  Result := fn(x);
end;

function Seven: Integer;
begin
  Result := 7;
end;

begin
  p := Bump;
  p;
  p();
  writeln(calls);          { expect: 2 }
  p := @Bump;
  p;
  writeln(calls);          { expect: 3 }
  f := Triple;
  writeln(f(5));           { expect: 15 }
  g := Seven;              // a function with no parameters: the reference, not its result
  writeln(g());            { expect: 7 }
  Run(Bump, 3);             // routines passed to procedural parameters by name
  writeln(calls);          { expect: 6 }
  writeln(Apply(Triple, 4));  { expect: 12 }
  form := TForm.Create;
  form.Wire;
  form.Btn.Click;
  form.Btn.Click;
  writeln(form.Clicks);    { expect: 2 }
end.
