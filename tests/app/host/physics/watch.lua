-- The joining end: logs its packets, asks for a marker and, when it is
-- answered, tells how many parts of the world have arrived.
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
