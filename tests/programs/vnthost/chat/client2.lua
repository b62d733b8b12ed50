-- The second player: listens to player 1's "Chatted" before it makes local
-- player 2 (which tells player 1 that it may speak), prints what player 1
-- says and reports player 1 for it. Each wait lasts two minutes at most, a
-- bound only a hang reaches.
local players = game:FindFirstChild("Players")
local tries = 0
while players:GetPlayerByID(1) == nil and tries < 1200 do
    wait(0.1)
    tries = tries + 1
end
local speaker = players:GetPlayerByID(1)
if speaker == nil then
    print("player 1 never came")
    return
end
local heard = false
speaker.Chatted:connect(function(message)
    print(message)
    heard = true
end)
players:CreateLocalPlayer(2)
tries = 0
while not heard and tries < 1200 do
    wait(0.1)
    tries = tries + 1
end
if heard then
    players:ReportAbuse(speaker, "spam")
    print("reported player 1")
else
    print("nothing heard")
end
