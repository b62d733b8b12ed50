-- A solo game of the open place: a local player with a character, a new
-- character five seconds after the old one died, and the game running.
--
--     loadfile('vntasset://scripts/visit.lua')()

local players = game:GetService("Players")
local run = game:GetService("RunService")

local giveCharacter = assert(loadfile('vntasset://scripts/characters.lua'))()

local player = players.LocalPlayer
if player == nil then
    player = players:CreateLocalPlayer(0)
end
giveCharacter(player)
run:Run()
