{ Date utilities. }
var
  d: TDateTime;
  y, m, dd, h, mi, s, ms: Word;
begin
  d := EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
  DecodeDate(d, y, m, dd);
  writeln(IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(dd)); { expect: 2024-2-29 }
  DecodeTime(d, h, mi, s, ms);
  writeln(IntToStr(h) + ':' + IntToStr(mi) + ':' + IntToStr(s)); { expect: 13:5:9 }
  writeln(FormatDateTime('yyyy-mm-dd hh:nn:ss', d));  { expect: 2024-02-29 13:05:09 }
  writeln(FormatDateTime('dddd d mmmm yy', d));        { expect: Thursday 29 February 24 }
  writeln(DayOfWeek(d));                               { expect: 5 }
  writeln(DateToStr(d) + ' ' + TimeToStr(d));          { expect: 2024-02-29 13:05:09 }
  writeln(StrToDate('2000-01-02') = EncodeDate(2000, 1, 2)); { expect: True }
  writeln(Now > EncodeDate(2020, 1, 1));               { expect: True }
end.
