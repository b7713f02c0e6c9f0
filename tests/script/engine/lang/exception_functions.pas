{ The classic exception functions scripts use inside a bare except: ExceptionType, ExceptionParam,
  ExceptionToString and RaiseException with an error kind. }
var
  a, b: Integer;
begin
  try
    RaiseException(erCustomError, 'nick list full');
  except
    writeln(ExceptionParam);                                       { expect: nick list full }
    writeln(ExceptionType = erCustomError);                        { expect: True }
    writeln(ExceptionToString(ExceptionType, ExceptionParam));     { expect: nick list full }
  end;
  try
    raise Exception.Create('plain');
  except
    writeln(ExceptionToString(ExceptionType, ExceptionParam));     { expect: plain }
  end;
  try
    a := 0;
    b := 10 div a;
  except
    writeln(ExceptionType = ErDivideByZero);                       { expect: True }
    writeln(ExceptionParam);                                       { expect: Division by zero }
  end;
  try
    StrToInt('x1');
  except
    writeln(ExceptionType = erException);                          { expect: True }
    writeln(Copy(ExceptionToString(ExceptionType, ExceptionParam), 1, 10)); { expect: Exception: }
  end;
  writeln(ExceptionType = ErNoError);                              { expect: True }
  writeln(Ord(erCustomError));                                     { expect: 24 }
end.
