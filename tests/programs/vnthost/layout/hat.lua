-- A hat with its handle, lying in the Workspace.
local hat = Instance.new("Hat")
local handle = Instance.new("Part")
handle.Name = "Handle"
handle.Parent = hat
hat.Parent = workspace
