-- Takeuchi's function: deep recursion through a small three-argument function, and a small
-- non-recursive function called 3,000,000 times in a loop.
local function tak(x, y, z)
  if y < x then
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
  end
  return z
end

local function clamp(v, lo, hi)
  if v < lo then return lo
  elseif v > hi then return hi
  end
  return v
end

print(tak(28, 20, 10))
local s = 0
for i = 1, 3000000 do
  s = s + clamp(i % 100, 10, 90)
end
print(s)
