-- The player who joins first: makes local player 2 before anybody else is
-- there, then learns of the others only through "PlayerAdded", and prints
-- what each of them says. Ends once player 1 has spoken (two minutes at most,
-- a bound only a hang reaches).
local players = game:FindFirstChild("Players")
local heard = false
players.PlayerAdded:connect(function(player)
    print("player added " .. player.userId)
    player.Chatted:connect(function(message)
        print("heard " .. player.userId .. ": " .. message)
        heard = true
    end)
end)
players:CreateLocalPlayer(2)
print("made player 2")
local tries = 0
while not heard and tries < 1200 do
    wait(0.1)
    tries = tries + 1
end
if not heard then
    print("heard nothing")
end
