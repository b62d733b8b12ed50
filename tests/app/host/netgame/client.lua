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
