-- The server's world update: moves an anchored brick every step.
local brick = game.Workspace:FindFirstChild("RedBrick")
brick.Anchored = true
local y = 0
while true do
    wait()
    y = (y + 1) % 20
    brick.Position = Vector3.new(0, 5 + y, 0)
end
