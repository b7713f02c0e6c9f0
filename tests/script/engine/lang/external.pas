{ Calls into C libraries: integer, string and floating point parameters and results. }
function cos(x: Double): Double; external 'cos@libm.so.6';
function pow(x, y: Double): Double; external 'pow@libm.so.6';
function powf(x, y: Single): Single; external 'powf@libm.so.6';
function ldexp(x: Double; e: Integer): Double; external 'ldexp@libm.so.6';
function abs(n: Integer): Integer; external 'abs@libc.so.6';
function labs(n: Int64): Int64; external 'labs@libc.so.6';
function strlen(s: string): Integer; external 'strlen@libc.so.6';
function atoi(s: PChar): Integer; external 'atoi@libc.so.6';
function strchr(s: string; c: Integer): string; external 'strchr@libc.so.6';
function Missing(x: Integer): Integer; external 'kivo_no_such_symbol@libc.so.6';
function FromNowhere: Integer; external 'f@libkivo-does-not-exist.so';
begin
  writeln(cos(0), ' ', pow(2, 10), ' ', powf(1.5, 2), ' ', ldexp(0.75, 4)); { expect: 1 1024 2.25 12 }
  writeln(abs(-42), ' ', labs(-9000000000), ' ', strlen('hello'), ' ', atoi('  -17x')); { expect: 42 9000000000 5 -17 }
  writeln(strchr('nick!user@host', Ord('@')));      { expect: @host }
  try
    Missing(1);
  except
    writeln(ExceptionMessage);                      { expect: Could not find 'kivo_no_such_symbol' in 'libc.so.6' }
  end;
  try
    FromNowhere;
  except
    writeln(Copy(ExceptionMessage, 1, 50));         { expect: Could not load library 'libkivo-does-not-exist.so' }
  end;
end.
