-- The characters of a game's players, shared by visit.lua and
-- gameserver.lua: returns giveCharacter(player), which gives the player a
-- new character (at a spawn location when the place has some), and
-- watchCharacters(player), which, whenever a character of the player dies,
-- gives it another one five seconds later, unless the player has left or
-- has another character by then. giveCharacter watches the player too.
-- Every character counts, whoever gave it: the one a client asks its
-- server for, or one the place already had.
--
--     local giveCharacter, watchCharacters = assert(loadfile('vntasset://scripts/characters.lua'))()

local players = game:GetService("Players")

local function findHumanoid(character)
    for _, child in ipairs(character:GetChildren()) do
        if child.className == "Humanoid" then
            return child
        end
    end
    return nil
end

local watched = {}

local function watchCharacter(player)
    local character = player.Character
    local humanoid = character and findHumanoid(character)
    if humanoid == nil then
        return
    end
    humanoid.Died:connect(function()
        delay(5, function()
            if player.Parent == players and player.Character == character then
                player:LoadCharacter()
            end
        end)
    end)
end

local function watchCharacters(player)
    if watched[player] then
        return
    end
    watched[player] = true
    player.Changed:connect(function(property)
        if property == "Character" then
            watchCharacter(player)
        end
    end)
    watchCharacter(player)
end

local function giveCharacter(player)
    watchCharacters(player)
    player:LoadCharacter()
end

return giveCharacter, watchCharacters
