{ A script class derived from a host class: inherited Create builds the host part. }
type
  TMyList = class(TStringList)
    Caption: string;
    constructor Create(const aCaption: string);
    function Describe: string;
  end;
  TNamedError = class(Exception)
    constructor Create(const what: string);
  end;
var
  l: TMyList;

constructor TMyList.Create(const aCaption: string);
begin
  inherited Create;
  Caption := aCaption;
  Add('first');
end;

function TMyList.Describe: string;
begin
  Result := Caption + ':' + IntToStr(Count);
end;

constructor TNamedError.Create(const what: string);
begin
  inherited Create('bad ' + what);
end;

begin
  l := TMyList.Create('items');
  l.Add('second');
  writeln(l.Count);            { expect: 2 }
  writeln(l[1]);               { expect: second }
  writeln(l.Describe);         { expect: items:2 }
  l.Free;
  try
    raise TNamedError.Create('input');
  except
    on E: TNamedError do
      writeln(E.Message);      { expect: bad input }
  end;
end.
