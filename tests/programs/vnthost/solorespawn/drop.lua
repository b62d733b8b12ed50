-- Drops the local player's character off the world, out beyond the
-- baseplate, once the game has given the player one, and prints
-- "respawned" when the player has a new character (two minutes at most, a
-- bound only a hang reaches).
local players = game:GetService("Players")
local function waitFor(test)
    for _ = 1, 1200 do
        if test() then
            return true
        end
        wait(0.1)
    end
    return false
end
if not waitFor(function() return players.LocalPlayer ~= nil and players.LocalPlayer.Character ~= nil end) then
    print("no character")
    return
end
local player = players.LocalPlayer
local first = player.Character
wait(1)
first:MoveTo(Vector3.new(400, -450, 400))
print("dropped")
if waitFor(function() return player.Character ~= nil and player.Character ~= first end) then
    print("respawned")
else
    print("never respawned")
end
