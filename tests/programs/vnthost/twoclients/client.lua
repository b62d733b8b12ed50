-- A windowed client without a name: waits for its local player (made once
-- connected) and its character, and for the second player; prints its
-- name, the players' names, where its character spawned and, once the
-- camera is on the character, that it is. Each wait lasts two minutes at
-- most, a bound only a hang reaches.
local players = game:GetService("Players")
local function waitFor(test, what)
  for _ = 1, 1200 do
    local value = test()
    if value then
      return value
    end
    wait(0.1)
  end
  print("never: " .. what)
  return nil
end
local me = waitFor(function() return players.LocalPlayer end, "local player")
local character = me and waitFor(function() return me.Character end, "character")
local humanoid = character and waitFor(function() return character:FindFirstChild("Humanoid") end, "humanoid")
local head = character and waitFor(function() return character:FindFirstChild("Head") end, "head")
if not (humanoid and head) then
  return
end
waitFor(function() return #players:GetChildren() == 2 end, "two players")
local names = {}
for _, p in ipairs(players:GetChildren()) do
  table.insert(names, p.Name)
end
table.sort(names)
print("me " .. me.Name)
print("players " .. table.concat(names, " "))
local start = head.Position
print(string.format("spawned %.3f %.3f", start.x, start.z))
-- The camera takes the character once its humanoid has arrived.
local camera = workspace.CurrentCamera
waitFor(function() return camera.CameraSubject == humanoid end, "the camera on the character")
print("subject " .. tostring(camera.CameraSubject == humanoid) .. " " .. tostring(camera.CameraType))
