-- The joining end: logs its packets, asks for a marker and, when it is
-- answered, tells how many parts of the world have arrived; then tells
-- where RedBrick is each time it has moved.
local client = game:FindFirstChild("NetworkClient")
client:LogPackets(true)
while #client:GetChildren() == 0 do
    wait(0.1)
end
local replicator = client:GetChildren()[1]
local marker = replicator:SendMarker()
marker.Received:connect(function()
    local parts = 0
    for _, child in ipairs(game:FindFirstChild("Workspace"):GetChildren()) do
        if child.className == "Part" then
            parts = parts + 1
        end
    end
    print("world " .. parts)
end)
local workspace = game:FindFirstChild("Workspace")
local last = nil
while true do
    local brick = workspace:FindFirstChild("RedBrick")
    if brick and (last == nil or (brick.Position - last).magnitude > 0.01) then
        last = brick.Position
        print(string.format("brick %.3f %.3f %.3f", last.x, last.y, last.z))
    end
    wait(0.1)
end
