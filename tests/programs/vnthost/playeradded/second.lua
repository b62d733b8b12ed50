-- The player who joins later: makes local player 1 and, once the first
-- player is there and the server has its own player (the server gives it a
-- backpack), says "hi" (waiting two minutes at most, a bound only a hang
-- reaches).
local players = game:FindFirstChild("Players")
local me = players:CreateLocalPlayer(1)
local tries = 0
while (players:GetPlayerByID(2) == nil or me:FindFirstChild("Backpack") == nil) and tries < 1200 do
    wait(0.1)
    tries = tries + 1
end
players:Chat("hi")
print("said hi")
