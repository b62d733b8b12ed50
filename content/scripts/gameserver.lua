-- Serves the open place: starts the network server on the port (0: any
-- free port), gives every joining player a character at a spawn location,
-- gives a player whose character died a new one five seconds later, runs
-- the game and prints "serving PORT" with the port it listens on.
--
--     loadfile('vntasset://scripts/gameserver.lua')(placeId, port)

local placeId, port = ...
if placeId ~= nil and type(placeId) ~= "number" then
    error("gameserver.lua: the place id must be a number", 0)
end
if type(port) ~= "number" or port ~= math.floor(port) or port < 0 or port > 65535 then
    error("gameserver.lua: the port must be a whole number from 0 to 65535", 0)
end

-- This game is never the builder's place: the Visit service with an empty
-- upload address lets its document close without asking to save (no
-- recovery copy is kept of it either), and the player's health bar shows.
game:GetService("Visit"):SetUploadUrl("")

local server = game:GetService("NetworkServer")
local players = game:GetService("Players")
local run = game:GetService("RunService")

local giveCharacter = assert(loadfile('vntasset://scripts/characters.lua'))()

game:GetService("SpawnerService")
players.PlayerAdded:connect(function(player)
    giveCharacter(player)
end)
server:Start(port)
run:Run()
print("serving " .. server.Port)
