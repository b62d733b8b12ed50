-- Puts the character P of the shipped character file on the studded
-- baseplate, 20 studs in front of the brick, and joins its parts as loading
-- a saved place joins them. Once the game runs and the character has
-- settled, prints "ready"; then "walked D" as soon as its torso is 10 studs
-- from where it stood.
local model = game:GetObjects("vntasset://fonts/character.vntm")[1]
model.Name = "P"
model.Parent = workspace
model:MoveTo(Vector3.new(0, 0, 20))
model:MakeJoints()
local torso = model:FindFirstChild("Torso")
delay(0, function()
  wait(1)
  local start = torso.Position
  print(string.format("ready %.3f %.3f %.3f", start.x, start.y, start.z))
  local last = 0
  while true do
    wait(0.1)
    local p = torso.Position
    local d = math.sqrt((p.x - start.x) ^ 2 + (p.z - start.z) ^ 2)
    if d >= 10 then
      print(string.format("walked %.3f", d))
      return
    end
    if math.abs(d - last) > 0.5 then
      print(string.format("at %.3f", d))
      last = d
    end
  end
end)
