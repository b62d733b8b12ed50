-- The serving end of the join benchmark: fills the world with anchored
-- parts on a grid, then says so.
local count = 2000
local workspace = game:FindFirstChild("Workspace")
for i = 0, count - 1 do
    local part = Instance.new("Part")
    part.Name = "Brick" .. i
    part.Anchored = true
    part.Position = Vector3.new((i % 50) * 6, 2 + math.floor(i / 2500) * 3, math.floor(i / 50) * 4)
    part.Parent = workspace
end
print("ready " .. count)
