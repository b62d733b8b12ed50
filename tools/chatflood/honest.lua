-- The honest client: counts the brick's moves it receives and, every
-- second, prints the longest gap between two of them so far.
local brick = game.Workspace:FindFirstChild("RedBrick")
while brick == nil do
    wait(0.1)
    brick = game.Workspace:FindFirstChild("RedBrick")
end
local last = tick()
local longest = 0
local moves = 0
brick.Changed:connect(function(property)
    local now = tick()
    if now - last > longest then longest = now - last end
    last = now
    moves = moves + 1
end)
game:FindFirstChild("Players"):CreateLocalPlayer(2)
while true do
    wait(1)
    print(string.format("moves %d longest gap %.2f s", moves, longest))
end
