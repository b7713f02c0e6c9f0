{ Conditional defines and includes. }
{ expect include helper.inc: function Helper: string;\nbegin\n  Result := 'from include';\nend; }
{$DEFINE FEATURE}
{$I helper.inc}
begin
{$IFDEF FEATURE}
  writeln('feature on');       { expect: feature on }
{$ELSE}
  writeln('feature off');
{$ENDIF}
{$UNDEF FEATURE}
{$IFNDEF FEATURE}
  writeln('now off');          { expect: now off }
{$ENDIF}
{$IFDEF NOTDEFINED}
  this is not compiled at all
{$ENDIF}
  writeln(Helper);             { expect: from include }
end.
