{ var parameters cannot cross into C. }
procedure Swap(var a, b: Integer); external 'swap@libc.so.6'; { expect error 2:11: External routines take integer, boolean, character, string and floating point parameters only }
begin
end.
