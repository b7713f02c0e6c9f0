{ Exception classes declared in the script. }
type
  EScriptError = class(Exception);
  EQuotaError = class(EScriptError)
  public
    Limit: Integer;
  end;

var
  q: EQuotaError;
begin
  try
    raise EScriptError.Create('custom');
  except
    on E: EQuotaError do
      writeln('wrong');
    on E: EScriptError do
      writeln(E.ClassName + ': ' + E.Message);   { expect: EScriptError: custom }
  end;
  try
    q := EQuotaError.Create('over quota');
    q.Limit := 5;
    raise q;
  except
    on E: EScriptError do
      writeln(E.Message + ' ' + IntToStr((E as EQuotaError).Limit));  { expect: over quota 5 }
  end;
end.
