{ Class methods: called on the class and on instances; Self in them is the class. }
type
  TShape = class
    Sides: Integer;
    class function Kind: string;
    class function Describe(n: Integer): string;
    class procedure Count(var total: Integer);
    function Info: string;
  end;
  TSquare = class(TShape)
    class function Corners: Integer;
    class function Describe(n: Integer): string;
  end;
var
  s: TShape;
  q: TSquare;
  total: Integer;

class function TShape.Kind: string;
begin
  Result := 'shape';
end;

class function TShape.Describe(n: Integer): string;
begin
  Result := Self.ClassName + ':' + Kind + ':' + IntToStr(n);
end;

class procedure TShape.Count(var total: Integer);
begin
  Inc(total);
end;

function TShape.Info: string;
begin
  Result := Kind + '/' + IntToStr(Sides);
end;

class function TSquare.Describe(n: Integer): string;
begin
  Result := 'square ' + inherited Describe(n + 1);
end;

class function TSquare.Corners: Integer;
begin
  Result := 4;
end;

begin
  writeln(TShape.Kind);              { expect: shape }
  writeln(TShape.Describe(3));       { expect: TShape:shape:3 }
  total := 0;
  TShape.Count(total);
  TShape.Count(total);
  writeln(total);                    { expect: 2 }
  s := TShape.Create;
  s.Sides := 5;
  writeln(s.Kind);                   { expect: shape }
  writeln(s.Info);                   { expect: shape/5 }
  writeln(TSquare.Corners);          { expect: 4 }
  writeln(TSquare.Kind);             { expect: shape }
  writeln(TSquare.ClassName);        { expect: TSquare }
  writeln(TSquare.Describe(1));      { expect: square TSquare:shape:2 }
  q := TSquare.Create;
  writeln(q.Corners + q.Sides);      { expect: 4 }
  s.Free;
  q.Free;
end.
