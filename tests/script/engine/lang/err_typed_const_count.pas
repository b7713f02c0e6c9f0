const
  Names: array[0..2] of string = ('a', 'b');   { expect error 2:43: Number of elements differs from declaration (3) }
begin
end.
