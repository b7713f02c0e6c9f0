{ try/except, try/finally, raise and errors raised by the run time. }
var
  log: string;
  n, zero: Integer;

procedure Fail(const msg: string);
begin
  raise Exception.Create(msg);
end;

function Guarded: Integer;
begin
  Result := 1;
  try
    Exit;
  finally
    log := log + 'finally;';
  end;
end;

begin
  try
    Fail('boom');
    writeln('not reached');
  except
    on E: Exception do
      writeln('caught ' + E.Message);   { expect: caught boom }
  end;
  zero := 0;
  try
    n := 10 div zero;
  except
    on E: EDivByZero do
      writeln('div: ' + E.Message);     { expect: div: Division by zero }
  end;
  try
    n := StrToInt('abc');
  except
    writeln(ExceptionMessage);          { expect: 'abc' is not a valid integer value }
  end;
  log := '';
  try
    try
      log := log + 'body;';
      Fail('inner');
    finally
      log := log + 'cleanup;';
    end;
  except
    on E: Exception do
      log := log + 'handled ' + E.Message;
  end;
  writeln(log);                         { expect: body;cleanup;handled inner }
  log := '';
  writeln(Guarded);                     { expect: 1 }
  writeln(log);                         { expect: finally; }
  try
    try
      Fail('again');
    except
      log := 'seen;';
      raise;
    end;
  except
    on E: Exception do
      writeln(log + E.Message);         { expect: seen;again }
  end;
  try
    raise EConvertError.Create('typed');
  except
    on E: EDivByZero do
      writeln('wrong handler');
    on E: EConvertError do
      writeln('convert ' + E.Message);  { expect: convert typed }
  end;
end.
