-- A solo game whose place has a tool lying where the local character lands
-- (saved with the states of a held tool, which a place never brings): the
-- character picks it up by touch and holds it in its right hand. Put away,
-- the tool's Mouse is no longer active, though it still takes an icon.
local players = game:FindFirstChild("Players")
local tool = game:FindFirstChild("Workspace"):FindFirstChild("Tool")
print("Loaded state " .. tool.BackendToolState .. " " .. tool.ActivationState)
local mouse = nil
tool.Equipped:connect(function(m)
    mouse = m
    print("equipped")
end)
players:CreateLocalPlayer(0)
local player = players.LocalPlayer
player:LoadCharacter(false)
local tries = 0
while mouse == nil and tries < 100 do
    wait(0.1)
    tries = tries + 1
end
print("BackendToolState " .. tool.BackendToolState)
local grip = player.Character:FindFirstChild("Right Arm"):FindFirstChild("RightGrip")
print("RightGrip " .. tostring(grip ~= nil and grip.Part1 == tool:FindFirstChild("Handle")))
tool.Parent = player:FindFirstChild("Backpack")
local ok, message = pcall(function() return mouse.Hit end)
print("Hit " .. tostring(ok) .. ": " .. message)
mouse.Icon = "vntasset://textures/aim.png"
print("Icon set")
