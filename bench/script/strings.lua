-- Building a string from 200,000 tostring pieces, then 200,000 sub/find calls on a 1 KB string.
-- (Lua builds long strings through a table and table.concat, its idiomatic equivalent.)
local parts = {}
for i = 1, 200000 do
  parts[#parts + 1] = tostring(i)
end
local s = table.concat(parts)
local kbparts = {}
for i = 1, 100 do
  kbparts[#kbparts + 1] = 'abcdefghi' .. string.char(48 + i % 10)
end
local kb = table.concat(kbparts) .. string.rep('x', 24)
local hits = 0
for i = 1, 200000 do
  local start = i % 1000 + 1
  local piece = string.sub(kb, start, start + 9)
  hits = hits + (string.find(kb, piece, 1, true) or 0)
end
print(#s)
print(#kb)
print(hits)
