#!/bin/sh
# A place served as the shipped game server serves it, and a client that
# asks for its character as a player's window does: that character, dropped
# off the world, dies, and the player gets a new one.
. "$(dirname "$0")/../serving.sh"
# The machine's own sound state, as a player has it.
unset ALSOFT_DRIVERS
host=$1
place=$2
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_respawn.$$"
mkdir -p "$dir"
fail=0

# Both run until the test has seen what it waits for and stops them; their
# seconds are a bound only a hang reaches.
"$host" "$place" --seconds 600 --script "$here/server.lua" > "$dir/server" 2>&1 &
server=$!
serving() { grep -q '^serving [0-9]*$' "$dir/server" || ! kill -0 $server 2>/dev/null; }
await_until 120 serving
port=$(sed -n 's/^serving \([0-9]*\)$/\1/p' "$dir/server")
[ -n "$port" ] || { show server; kill $server 2>/dev/null; rm -rf "$dir"; exit 1; }
"$host" --client "127.0.0.1:$port" --seconds 600 --script "$here/client.lua" > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
await_until 300 grep -q '^respawned ' "$dir/server" || echo "no new character arrived"
kill -TERM $client; wait $client
ended client $? 0
kill -TERM $server; wait $server
ended server $? 0
trap - EXIT
for line in "dropped Player1" "died Player1" "respawned Player1"; do
    expect "$dir/server" "$line"
done
[ $fail -eq 0 ] || show server client
rm -rf "$dir"
exit $fail
