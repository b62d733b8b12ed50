-- The server's place gets two neutral spawn locations on the baseplate,
-- 30 studs apart, away from the brick.
for _, x in ipairs({-15, 15}) do
  local spawn = Instance.new("SpawnLocation")
  spawn.Anchored = true
  spawn.Position = Vector3.new(x, 0.6, 16)
  spawn.Parent = workspace
end
