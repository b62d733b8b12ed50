-- The joining end: makes local player 7, waits for the world (a marker's
-- answer), asks the server for its character and, once it has arrived with
-- its head (two minutes at most, a bound only a hang reaches), tells what
-- arrived.
local client = game:FindFirstChild("NetworkClient")
local players = game:FindFirstChild("Players")
while #client:GetChildren() == 0 do
    wait(0.1)
end
local replicator = client:GetChildren()[1]
players:CreateLocalPlayer(7)
local marker = replicator:SendMarker()
local received = false
marker.Received:connect(function()
    received = true
end)
while not received do
    wait(0.1)
end
replicator:RequestCharacter()
local function arrived()
    local character = players.LocalPlayer.Character
    return character ~= nil and character:FindFirstChild("Head") ~= nil
end
local tries = 0
while not arrived() and tries < 1200 do
    wait(0.1)
    tries = tries + 1
end
local character = players.LocalPlayer.Character
if character == nil then
    print("no character")
else
    local head = character:FindFirstChild("Head")
    print(character.Name .. " " .. tostring(character:FindFirstChild("Humanoid") ~= nil))
    print(string.format("head %.3f %.3f", head.Position.x, head.Position.z))
end
