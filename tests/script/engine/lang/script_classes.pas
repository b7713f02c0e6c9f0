{ Classes declared in scripts: fields, methods, constructors, properties, inheritance, is/as. }
type
  TAnimal = class
  private
    FName: string;
    FLegs: Integer;
  public
    constructor Create(const AName: string);
    function Describe: string; virtual;
    function Legs: Integer;
    property Name: string read FName write FName;
  end;

  TBird = class(TAnimal)
  public
    constructor Create(const AName: string);
    function Describe: string; override;
  end;

constructor TAnimal.Create(const AName: string);
begin
  FName := AName;
  FLegs := 4;
end;

function TAnimal.Describe: string;
begin
  Result := FName + ' walks on ' + IntToStr(Legs);
end;

function TAnimal.Legs: Integer;
begin
  Result := FLegs;
end;

constructor TBird.Create(const AName: string);
begin
  inherited Create(AName);
  FLegs := 2;
end;

function TBird.Describe: string;
begin
  Result := inherited Describe + ' and flies';
end;

var
  a, b: TAnimal;
begin
  a := TAnimal.Create('cat');
  b := TBird.Create('owl');
  writeln(a.Describe);            { expect: cat walks on 4 }
  writeln(b.Describe);            { expect: owl walks on 2 and flies }
  b.Name := 'hawk';
  writeln(b.Name);                { expect: hawk }
  writeln(b is TBird);            { expect: True }
  writeln(a is TBird);            { expect: False }
  writeln((b as TBird).Legs);     { expect: 2 }
  writeln(a.ClassName);           { expect: TAnimal }
  a.Free;
  b.Free;
  a := nil;
  writeln(Assigned(a));           { expect: False }
end.
