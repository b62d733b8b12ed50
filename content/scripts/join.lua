-- Joins a game server with the empty game of this window: connects,
-- makes the local player once the server accepts (named NAME, or left to
-- the server, which names it "Player1", "Player2", ...), asks for the
-- parts' positions, and prints "connected HOST:PORT". A connection that
-- fails (its cause in words) or ends is shown in the window and printed.
--
--     loadfile('vntasset://scripts/join.lua')(host, port [, name])

local host, port, name = ...
if type(host) ~= "string" or host == "" or #host > 255 or not host:match("^[%w%.%-:]+$") then
    error("join.lua: the host must be a host name or an address", 0)
end
if type(port) ~= "number" or port ~= math.floor(port) or port < 1 or port > 65535 then
    error("join.lua: the port must be a whole number from 1 to 65535", 0)
end
if name ~= nil and (type(name) ~= "string" or name == "" or #name > 100) then
    error("join.lua: the player name must be a text of 1 to 100 characters", 0)
end

-- This game is never the builder's place: the Visit service with an empty
-- upload address lets its document close without asking to save (no
-- recovery copy is kept of it either), and the player's health bar shows.
game:GetService("Visit"):SetUploadUrl("")

local address = host .. ":" .. port
local client = game:GetService("NetworkClient")
local players = game:GetService("Players")

-- Shows the text across the game window.
local function show(text)
    local message = Instance.new("Message")
    message.Text = text
    message.Parent = workspace
end

client.ConnectionAccepted:connect(function(peer, replicator)
    local player = players:CreateLocalPlayer(0)
    if name ~= nil then
        player.Name = name
    end
    replicator.Disconnection:connect(function()
        print("disconnected " .. address)
        show("The connection to " .. address .. " has ended")
    end)
    replicator:SendMarker()
    print("connected " .. address)
end)
-- A failed connection's cause in words, by its code (the reason the
-- signal gives is the code's name).
local causes = {
    [14] = "the server is not answering",
    [17] = "the server is full",
    [21] = "the server has banned this address",
    [22] = "the server refused this program's version or password",
}
client.ConnectionFailed:connect(function(peer, code, reason)
    print("connection to " .. address .. " failed: " .. reason)
    show("Could not join the game at " .. address .. ": " .. (causes[code] or "the connection failed") .. ".")
end)
client:Connect(host, port)
game:GetService("RunService"):Run()
