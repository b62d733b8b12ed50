-- Turns recording on and, while the game runs, waits for the first
-- waypoint and then for the brick to come to rest (two readings a tenth of
-- a second apart agree): prints the waypoint's name and the brick's
-- position, undoes it and prints whether anything is left to undo
-- (nothing: there was one waypoint).
local history = game:GetService("ChangeHistoryService")
history:SetEnabled(true)
delay(0, function()
  while true do
    local can, name = history:GetCanUndo()
    if can then
      local p = workspace.Brick.Position
      for _ = 1, 1200 do
        wait(0.1)
        local now = workspace.Brick.Position
        if now.x == p.x and now.y == p.y and now.z == p.z then break end
        p = now
      end
      print("waypoint " .. name)
      print(string.format("moved %.3f %.3f %.3f", p.x, p.y, p.z))
      history:Undo()
      local more = history:GetCanUndo()
      p = workspace.Brick.Position
      print(string.format("undone %.3f %.3f %.3f more=%s", p.x, p.y, p.z, tostring(more)))
      return
    end
    wait(0.1)
  end
end)
