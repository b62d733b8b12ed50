-- A client as a player's window joins: makes its local player once
-- connected, asks for the world's positions and for its character.
local client = game:FindFirstChild("NetworkClient")
local players = game:FindFirstChild("Players")
while #client:GetChildren() == 0 do
    wait(0.1)
end
local replicator = client:GetChildren()[1]
players:CreateLocalPlayer(0)
replicator:SendMarker()
replicator:RequestCharacter()
print("asked")
