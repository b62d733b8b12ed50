-- The hostile client: once the server has its player (the server gives it
-- a backpack), 200 chat lines of 1000 characters every step.
local players = game:FindFirstChild("Players")
local me = players:CreateLocalPlayer(1)
while me:FindFirstChild("Backpack") == nil do
    wait(0.1)
end
local line = string.rep("x", 1000)
print("spamming")
while true do
    for i = 1, 200 do
        players:Chat(line)
    end
    wait()
end
