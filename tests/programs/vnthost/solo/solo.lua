-- A solo game: the local player gets a character dressed in a red torso.
local players = game:FindFirstChild("Players")
players:CreateLocalPlayer(0)
local player = players.LocalPlayer
player.CharacterAppearance = "vntasset://fonts/tests/redTorso.vntm"
player:LoadCharacter(false)
local character = player.Character
print("Torso color " .. tostring(character.Torso.BrickColor.Number))
print("Archivable " .. tostring(character.archivable))
