-- The joining end of the join benchmark: reports how long after its start
-- the world held every part the server made.
local count = 2000
local workspace = game:FindFirstChild("Workspace")
local function bricks()
    local n = 0
    for _, child in ipairs(workspace:GetChildren()) do
        if string.sub(child.Name, 1, 5) == "Brick" then
            n = n + 1
        end
    end
    return n
end
local start = tick()
while bricks() < count do
    wait(0.005)
end
print(string.format("joined s=%.3f parts=%d", tick() - start, bricks()))
