-- The joining end: makes its local player and a script of its own, whose
-- source the server has never seen.
local players = game:FindFirstChild("Players")
players.PlayerAdded:connect(function(player)
    print("PlayerAdded on the client " .. player.userId)
end)
players:CreateLocalPlayer(7)
local script = Instance.new("Script")
script.Source = "print('client code ran')"
script.Parent = game:FindFirstChild("Workspace")
-- A marker's answer tells that the world the server sent before it has
-- arrived and that the server has had what this end sent before it.
local client = game:FindFirstChild("NetworkClient")
while #client:GetChildren() == 0 do
    wait(0.1)
end
client:GetChildren()[1]:SendMarker().Received:connect(function()
    print("marker answered")
end)
