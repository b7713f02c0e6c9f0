{ Exception.CreateFmt(Fmt, Args): the message formatted as Format does, for library and script
  exception classes. }
type
  EFlood = class(Exception);
var
  n: Integer;
begin
  n := 5;
  try
    raise Exception.CreateFmt('%s sent %d lines', ['bob', n]);
  except
    on E: Exception do writeln(E.ClassName + ': ' + E.Message); { expect: Exception: bob sent 5 lines }
  end;
  try
    raise EFlood.CreateFmt('flood in %s', ['#kivo']);
  except
    on E: EFlood do writeln(E.ClassName + ': ' + E.Message);    { expect: EFlood: flood in #kivo }
  end;
  try
    raise EConvertError.CreateFmt('%d%%', [n * 10]);
  except
    writeln(ExceptionClassName + ' ' + ExceptionParam);          { expect: EConvertError 50% }
  end;
end.
