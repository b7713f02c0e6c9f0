{ Class references: variables and parameters of class-reference type, TClass, constructors through
  them (virtual constructors build the real class), ClassName / ClassType / InheritsFrom / is. }
type
  TAnimal = class
    Name: string;
    constructor Create(const AName: string); virtual;
    function Speak: string; virtual;
    class function Kind: string; virtual;
    class function Describe: string;
  end;
  TAnimalClass = class of TAnimal;
  TDog = class(TAnimal)
    constructor Create(const AName: string); override;
    function Speak: string; override;
    class function Kind: string; override;
  end;
  TPuppy = class(TDog)
  end;
  TPlain = class
    Made: Boolean;
    constructor Create;
  end;

constructor TAnimal.Create(const AName: string);
begin
  Name := AName;
end;

function TAnimal.Speak: string;
begin
  Result := '...';
end;

class function TAnimal.Kind: string;
begin
  Result := 'animal';
end;

class function TAnimal.Describe: string;
begin
  Result := Self.ClassName + ' is a ' + Kind;
end;

constructor TDog.Create(const AName: string);
begin
  inherited Create(AName);
  Name := Name + ' the dog';
end;

function TDog.Speak: string;
begin
  Result := 'Woof';
end;

class function TDog.Kind: string;
begin
  Result := 'dog';
end;

constructor TPlain.Create;
begin
  Made := True;
end;

function Make(C: TAnimalClass; const N: string): TAnimal;
begin
  Result := C.Create(N);
end;

var
  C: TAnimalClass;
  K: TClass;
  A, B: TAnimal;
  O: TObject;
begin
  C := TDog;
  A := C.Create('Rex');
  writeln(A.ClassName, ' ', A.Name, ' ', A.Speak);   { expect: TDog Rex the dog Woof }
  writeln(C.ClassName, ' ', C.Kind);                  { expect: TDog dog }
  B := Make(TAnimal, 'Generic');
  writeln(B.ClassName, ' ', B.Name, ' ', B.Speak);    { expect: TAnimal Generic ... }
  B.Free;
  B := Make(TPuppy, 'Bit');
  writeln(B.ClassName, ' ', B.Name, ' ', B.Kind);     { expect: TPuppy Bit the dog dog }
  { Self in an inherited class method is the class it was called on }
  writeln(TDog.Describe);                              { expect: TDog is a dog }
  writeln(TPuppy.Describe);                            { expect: TPuppy is a dog }
  writeln(B.Describe);                                 { expect: TPuppy is a dog }
  C := B.ClassType;
  writeln(C.ClassName);                                { expect: TPuppy }
  writeln(C = TPuppy, ' ', C = TDog, ' ', C <> nil);  { expect: True False True }
  writeln(B is C, ' ', A is C, ' ', B.InheritsFrom(TDog), ' ', C.InheritsFrom(TAnimal));  { expect: True False True True }
  writeln(C.ClassParent.ClassName);                    { expect: TDog }
  { a static type that is wider than the object }
  O := A;
  writeln(O.ClassName);                                { expect: TDog }
  K := TPlain;
  O := K.Create;
  writeln(O.ClassName, ' ', TPlain(O).Made);           { expect: TPlain True }
  O.Free;
  K := TStringList;
  O := K.Create;
  writeln(O.ClassName);                                { expect: TStringList }
  TStringList(O).Add('x');
  writeln(TStringList(O).Count);                       { expect: 1 }
  O.Free;
  C := nil;
  writeln(C = nil);                                    { expect: True }
  A.Free;
  B.Free;
end.
