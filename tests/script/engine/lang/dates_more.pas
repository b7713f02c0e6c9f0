{ Dates: format tokens, fixed ISO formats for the conversions, calendar arithmetic. }
var
  d, t: TDateTime;
begin
  d := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  writeln(FormatDateTime('d/m/yy h:n:s', d));             { expect: 5-3-24 14:7:9 }
  writeln(FormatDateTime('dd/mm/yyyy hh:nn:ss.zzz', d));  { expect: 05-03-2024 14:07:09.045 }
  writeln(FormatDateTime('ddd dddd mmm mmmm', d));        { expect: Tue Tuesday Mar March }
  writeln(FormatDateTime('hh:mm', d));                    { expect: 14:07 }
  writeln(FormatDateTime('h:mm am/pm', d));               { expect: 2:07 pm }
  writeln(FormatDateTime('h:mm AM/PM', EncodeTime(0, 30, 0, 0))); { expect: 12:30 AM }
  writeln(FormatDateTime('hh a/p', d), ' ', FormatDateTime('h ampm', d)); { expect: 02 p 2 PM }
  writeln(FormatDateTime('"Today is" dddd', d));          { expect: Today is Tuesday }
  writeln(FormatDateTime('''at'' t', d));                 { expect: at 14:07 }
  writeln(FormatDateTime('tt', d));                       { expect: 14:07:09 }
  writeln(FormatDateTime('ddddd', d));                    { expect: 2024-03-05 }
  writeln(FormatDateTime('dddddd', d));                   { expect: Tuesday, 5 March 2024 }
  writeln(FormatDateTime('c', d));                        { expect: 2024-03-05 14:07:09 }
  writeln(FormatDateTime('c', EncodeDate(2024, 3, 5)));   { expect: 2024-03-05 }
  writeln(DateToStr(d), '|', TimeToStr(d), '|', DateTimeToStr(d)); { expect: 2024-03-05|14:07:09|2024-03-05 14:07:09 }

  { reading back }
  writeln(StrToDate('2024-03-05') = EncodeDate(2024, 3, 5));  { expect: True }
  writeln(StrToDate('5/3/2024') = EncodeDate(2024, 3, 5));    { expect: True }
  writeln(StrToDate('05.03.2024') = EncodeDate(2024, 3, 5));  { expect: True }
  writeln(TimeToStr(StrToTime('14:07')), ' ', TimeToStr(StrToTime('2:07:09 pm'))); { expect: 14:07:00 14:07:09 }
  writeln(DateTimeToStr(StrToDateTime('2024-03-05 14:07:09'))); { expect: 2024-03-05 14:07:09 }
  writeln(StrToDateDef('2024-02-30', 0) = 0, ' ', StrToTimeDef('25:00', 1) = 1); { expect: True True }
  writeln(TryStrToDate('1999-12-31', t), ' ', DateToStr(t));  { expect: True 1999-12-31 }
  writeln(TryStrToDateTime('nonsense', t), ' ', DateToStr(t)); { expect: False 1999-12-31 }
  writeln(TryStrToTime('23:59:59.5', t), ' ', FormatDateTime('hh:nn:ss.zzz', t)); { expect: True 23:59:59.500 }
  try
    StrToDate('31/31/2024');
  except
    on E: EConvertError do
      writeln(E.Message);                                 { expect: '31/31/2024' is not a valid date }
  end;

  { arithmetic }
  writeln(DateToStr(IncDay(d, 30)), ' ', DateToStr(IncDay(d, -5)));   { expect: 2024-04-04 2024-02-29 }
  writeln(DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)));           { expect: 2024-02-29 }
  writeln(DateToStr(IncMonth(EncodeDate(2024, 1, 31), -2)));          { expect: 2023-11-30 }
  writeln(DateToStr(IncYear(EncodeDate(2024, 2, 29), 1)));            { expect: 2025-02-28 }
  writeln(TimeToStr(IncMinute(d, 60)), ' ', TimeToStr(IncSecond(d, -10))); { expect: 15:07:09 14:06:59 }
  writeln(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)));  { expect: 366 }
  writeln(DaysBetween(d, EncodeDate(2024, 3, 6)));        { expect: 0 }
  writeln(HoursBetween(EncodeTime(1, 0, 0, 0), EncodeTime(13, 0, 0, 0)), ' ', SecondsBetween(EncodeTime(0, 0, 1, 0), 0)); { expect: 12 1 }
  writeln(IsLeapYear(2000), IsLeapYear(1900), IsLeapYear(2024)); { expect: TrueFalseTrue }
  writeln(DaysInMonth(EncodeDate(2023, 2, 1)), ' ', DaysInAMonth(2024, 2)); { expect: 28 29 }
  writeln(YearOf(d), '-', MonthOf(d), '-', DayOf(d), ' ', HourOf(d), ':', MinuteOf(d), ':', SecondOf(d)); { expect: 2024-3-5 14:7:9 }
  writeln(DateTimeToUnix(EncodeDate(1970, 1, 2)), ' ', DateToStr(UnixToDateTime(86400 * 365))); { expect: 86400 1971-01-01 }
  writeln(TryEncodeDate(2023, 2, 29, t), ' ', TryEncodeTime(23, 59, 59, 999, t)); { expect: False True }
  try
    EncodeDate(2023, 13, 1);
  except
    on E: EConvertError do
      writeln(E.Message);                                 { expect: Invalid argument to date encode }
  end;
end.
