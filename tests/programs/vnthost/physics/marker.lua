-- A game script may not ask for a marker.
local client = game:FindFirstChild("NetworkClient")
while #client:GetChildren() == 0 do
    wait(0.1)
end
local replicator = client:GetChildren()[1]
replicator:SendMarker()
print("marker sent from a game script")
