-- A solo game of the open place: a local player with a character, a new
-- character five seconds after the old one died, and the game running.
--
--     loadfile('vntasset://scripts/visit.lua')()

-- This game is never the builder's place: the Visit service with an empty
-- upload address lets its document close without asking to save (no
-- recovery copy is kept of it either), and the player's health bar shows.
game:GetService("Visit"):SetUploadUrl("")

local players = game:GetService("Players")
local run = game:GetService("RunService")

local giveCharacter = assert(loadfile('vntasset://scripts/characters.lua'))()

local player = players.LocalPlayer
if player == nil then
    player = players:CreateLocalPlayer(0)
end
giveCharacter(player)
run:Run()
