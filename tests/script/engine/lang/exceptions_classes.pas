{ Exceptions keep their class and object: handlers of a wider class see the class raised, an
  exception raised in an event handler called by a host object reaches the script's handlers with
  its class, message and fields, and raise; re-raises the same object. }
type
  EAppError = class(Exception)
  public
    Code: Integer;
  end;
  ENetError = class(EAppError);
  EOther = class(Exception);
  THandlers = class
    Limit: Integer;
    procedure Changed(Sender: TObject);
    procedure Attach(L: TStringList);
  end;

procedure THandlers.Attach(L: TStringList);
begin
  L.OnChange := @Changed;
end;

procedure THandlers.Changed(Sender: TObject);
var
  e: ENetError;
begin
  if TStringList(Sender).Count > Limit then begin
    e := ENetError.Create('too many lines');
    e.Code := 42;
    raise e;
  end;
end;

function CompareFail(List: TStringList; I, J: Integer): Integer;
begin
  raise EOther.Create('cannot compare');
  Result := 0;
end;

var
  h: THandlers;
  l: TStringList;
  first: TObject;
  zero: Integer;
begin
  try
    raise ENetError.Create('down');
  except
    on E: Exception do
      writeln(E.ClassName, ' ', E is EAppError, ' ', E is EOther, ' ', E.Message);  { expect: ENetError True False down }
  end;
  h := THandlers.Create;
  h.Limit := 1;
  l := TStringList.Create;
  h.Attach(l);
  l.Add('one');
  try
    l.Add('two');
    writeln('not reached');
  except
    on E: EOther do
      writeln('wrong handler');
    on E: EAppError do
      writeln(E.ClassName, ' ', E.Message, ' ', E.Code);   { expect: ENetError too many lines 42 }
  end;
  writeln(l.Count);                                         { expect: 2 }
  l.OnChange := nil;
  l.Add('b');
  l.Add('a');
  try
    l.CustomSort(@CompareFail);
  except
    on E: EOther do
      writeln(E.ClassName, ': ', E.Message);                { expect: EOther: cannot compare }
  end;
  { a failure the host reports itself does not linger: the next error is its own }
  try
    l.Delete(10);
  except
    on E: Exception do
      writeln(E.ClassName);                                 { expect: EStringListError }
  end;
  { raise; re-raises the same object, message and class }
  try
    try
      raise EAppError.Create('inner');
    except
      on E: EAppError do begin
        first := E;
        E.Code := 7;
        raise;
      end;
    end;
  except
    on E: Exception do
      writeln(E = first, ' ', E.ClassName, ' ', E.Message, ' ', EAppError(E).Code, ' ', ExceptionMessage);  { expect: True EAppError inner 7 inner }
  end;
  { ExceptObject is the object being handled; a message changed before raise; travels with it }
  try
    try
      first := nil;
      writeln(10 div zero);
    except
      first := ExceptObject;
      Exception(first).Message := 'changed';
      raise;
    end;
  except
    on E: EDivByZero do
      writeln(E = first, ' ', E = ExceptObject, ' ', E.Message, ' ', ExceptionMessage);  { expect: True True changed changed }
  end;
  writeln(ExceptObject = nil);                              { expect: True }
  l.Free;
  h.Free;
end.
