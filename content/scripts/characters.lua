-- The characters of a game's players, shared by visit.lua and
-- gameserver.lua: returns giveCharacter(player), which gives the player a
-- new character (at a spawn location when the place has some) and, when
-- that character dies, another one five seconds later, unless the player
-- has left or has another character by then.
--
--     local giveCharacter = assert(loadfile('vntasset://scripts/characters.lua'))()

local players = game:GetService("Players")

local function findHumanoid(character)
    for _, child in ipairs(character:GetChildren()) do
        if child.className == "Humanoid" then
            return child
        end
    end
    return nil
end

local function giveCharacter(player)
    player:LoadCharacter()
    local character = player.Character
    local humanoid = character and findHumanoid(character)
    if humanoid == nil then
        return
    end
    humanoid.Died:connect(function()
        delay(5, function()
            if player.Parent == players and player.Character == character then
                giveCharacter(player)
            end
        end)
    end)
end

return giveCharacter
