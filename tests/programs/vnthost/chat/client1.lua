-- The first player: makes local player 1, waits until player 2 has joined
-- and says "hi". Its own "Chatted" must stay silent.
local players = game:FindFirstChild("Players")
local me = players:CreateLocalPlayer(1)
me.Chatted:connect(function(message)
    print("own Chatted fired: " .. message)
end)
-- Two minutes at most, a bound only a hang reaches.
local tries = 0
while players:GetPlayerByID(2) == nil and tries < 1200 do
    wait(0.1)
    tries = tries + 1
end
if players:GetPlayerByID(2) == nil then
    print("player 2 never came")
else
    players:Chat("hi")
    print("said hi")
end
