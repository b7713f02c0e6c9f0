-- A 5,000,000-iteration loop of mixed integer arithmetic (*, %, integer division, +) and an if.
-- (All operands stay positive, so floor division and Lua's % equal Pascal's div and mod;
-- math.floor rather than // so that LuaJIT, which has no //, runs the same program.)
local s = 0
for i = 1, 5000000 do
  local t = (i * 7 + s) % 1000003
  s = (s + math.floor(t / 3) + i % 13 * 5) % 1000000
  if t % 2 == 0 then
    s = s + 1
  else
    s = s + 3
  end
end
print(s)
