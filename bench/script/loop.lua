-- A 5,000,000-iteration loop of integer arithmetic and an if.
local s = 0
for i = 1, 5000000 do
  s = s + i % 7 * 3
  if s > 1000000 then
    s = s - 999983
  end
end
print(s)
