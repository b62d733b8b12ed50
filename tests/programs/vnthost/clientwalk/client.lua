-- A windowed client's end: once its character stands, prints "ready" and
-- then "walked D" as soon as the client sees its torso 10 studs from where
-- it stood. The client simulates nothing itself: every position it sees
-- came from the server. It waits two minutes at most for the character, a
-- bound only a hang reaches.
local players = game:GetService("Players")
local me
for _ = 1, 1200 do
  me = players.LocalPlayer
  if me and me.Character and me.Character:FindFirstChild("Torso") then
    break
  end
  wait(0.1)
end
if not (me and me.Character) then
  print("never: a character")
  return
end
local torso = me.Character.Torso
wait(2)
local start = torso.Position
print(string.format("ready %.3f %.3f %.3f", start.x, start.y, start.z))
while true do
  wait(0.1)
  local p = torso.Position
  local d = math.sqrt((p.x - start.x) ^ 2 + (p.z - start.z) ^ 2)
  if d >= 10 then
    print(string.format("walked %.3f", d))
    return
  end
end
