-- The serving end: once a client is there, gives RedBrick a sideways push
-- once a second for five seconds, then tells where it came to rest.
local server = game:FindFirstChild("NetworkServer")
local brick = game:FindFirstChild("Workspace"):FindFirstChild("RedBrick")
while server:GetClientCount() == 0 do
    wait(0.1)
end
print("client joined")
for i = 1, 5 do
    local x = math.random() * 12 - 6
    local z = math.random() * 12 - 6
    brick.Velocity = Vector3.new(x, brick.Velocity.y, z)
    wait(1)
end
print("pushes done")
-- Then waits for the brick to come to rest and tells where.
while brick.Velocity.magnitude > 0.05 do
    wait(0.1)
end
local p = brick.Position
print(string.format("brick at rest %.3f %.3f %.3f", p.x, p.y, p.z))
