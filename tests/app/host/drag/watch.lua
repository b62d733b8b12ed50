-- Turns recording on and, while the game runs, waits for the first
-- waypoint: prints its name and the brick's position then, undoes it and
-- prints whether anything is left to undo (nothing: there was one waypoint).
local history = game:GetService("ChangeHistoryService")
history:SetEnabled(true)
delay(0, function()
  while true do
    local can, name = history:GetCanUndo()
    if can then
      wait(1)
      print("waypoint " .. name)
      local p = workspace.Brick.Position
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
