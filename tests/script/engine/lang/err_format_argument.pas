{ A wrong argument type raises EConvertError naming the format. }
var
  s: string;
begin
  try
    s := Format('%d', ['text']);
  except
    on E: EConvertError do
      writeln(E.Message);              { expect: Format '%d' invalid or incompatible with argument }
  end;
  s := Format('%s %s', ['only one']);  { expect error 11:8: Format '%s %s' invalid or incompatible with argument }
end.
