-- 200,000 searches (string.find, plain) for 8-character needles in a 1 KB string of text-like
-- letters and spaces: some needles occur early, some late, one not at all.
local parts = {}
local x = 1
for i = 1, 1024 do
  x = (x * 75 + 74) % 65537
  local k = x % 16 + 1
  parts[#parts + 1] = string.sub('etaoin shrdlucmf', k, k)
end
local kb = table.concat(parts)
local needles = {}
for i = 0, 14 do
  needles[i] = string.sub(kb, i * 67 + 1, i * 67 + 8)
end
needles[15] = 'etaoinzz'
local hits = 0
for i = 1, 200000 do
  hits = hits + (string.find(kb, needles[i % 16], 1, true) or 0)
end
print(hits)
