-- Serves the place as the shipped game server does. A joining player gets
-- one character from the server and then the one its client asks for;
-- that second one is dropped off the world, out beyond the baseplate. The
-- server prints "died NAME" when it dies and "respawned NAME" when the
-- player's next character arrives.
local players = game:GetService("Players")
players.PlayerAdded:connect(function(player)
    local count = 0
    local dead = nil
    player.Changed:connect(function(property)
        local character = player.Character
        if property ~= "Character" or character == nil then
            return
        end
        count = count + 1
        if dead ~= nil then
            print("respawned " .. player.Name)
            return
        end
        if count ~= 2 then
            return
        end
        character:FindFirstChild("Humanoid").Died:connect(function()
            dead = character
            print("died " .. player.Name)
        end)
        -- Once it stands in the world (the player names it first).
        delay(1, function()
            character:MoveTo(Vector3.new(400, -450, 400))
            print("dropped " .. player.Name)
        end)
    end)
end)
assert(loadfile('vntasset://scripts/gameserver.lua'))(nil, 0)
