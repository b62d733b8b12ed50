-- A client as vantor --join's join.lua makes it: its local player once
-- connected and a marker, and no request for a character. Waits for the
-- character the server gives and for it to stand still on the ground, and
-- for the bricks to rest, then prints where it stands ("never: WHAT" when a wait ends first; each wait
-- lasts two minutes at most, a bound only a hang reaches).
local client = game:FindFirstChild("NetworkClient")
local players = game:FindFirstChild("Players")
local function waitFor(test, what)
    for _ = 1, 1200 do
        local value = test()
        if value then
            return value
        end
        wait(0.1)
    end
    print("never: " .. what)
    return nil
end
waitFor(function() return #client:GetChildren() > 0 end, "connected")
local me = players:CreateLocalPlayer(0)
client:GetChildren()[1]:SendMarker()
local character = waitFor(function() return me.Character end, "a character")
local torso = character and waitFor(function() return character:FindFirstChild("Torso") end, "a torso")
if torso == nil then
    return
end
-- Standing: the torso no higher than a standing character's and at the same
-- height over three looks a tenth of a second apart.
local heights = {}
waitFor(function()
    table.insert(heights, torso.Position.y)
    local n = #heights
    return n >= 3 and heights[n] < 5 and math.abs(heights[n] - heights[n - 2]) < 0.05
end, "standing")
-- The bricks fall onto the baseplate as the game starts and bounce for a
-- while; a server running behind the wall clock may give the character
-- before they rest. What the server prints when it ends is read only once
-- each brick, as this client sees it, lies still on the baseplate.
for _, name in ipairs({"RedBrick", "BlueBrick", "YellowBrick"}) do
    local brick = waitFor(function() return workspace:FindFirstChild(name) end, name)
    if brick == nil then
        return
    end
    local seen = {}
    if waitFor(function()
        table.insert(seen, brick.Position.y)
        local n = #seen
        return n >= 3 and seen[n] < 1 and math.abs(seen[n] - seen[n - 2]) < 0.01
    end, name .. " resting") == nil then
        return
    end
end
local p = torso.Position
print(string.format("stands %.3f %.3f %.3f", p.x, p.y, p.z))
