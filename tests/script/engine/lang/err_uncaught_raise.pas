begin
  writeln('before');                  { expect: before }
  raise Exception.Create('stopped');  { expect error 3:3: stopped }
end.
