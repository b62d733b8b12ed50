#!/bin/sh
# Serves a place with one vnthost and joins it with two others over
# 127.0.0.1: one with the server's version, one with another. Passes when
# every expected line is there and no forbidden one.
. "$(dirname "$0")/../serving.sh"
host="$1"
place="$2"
here=$(dirname "$0")
dir="${TMPDIR:-/tmp}/vnthost_netgame.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed); their seconds are a
# bound only a hang reaches.
"$host" "$place" --server 0 --script "$here/server.lua" --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port

"$host" --client "127.0.0.1:$port" --identity 1 --script "$here/client.lua" --seconds 600 > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
# The client has its player and the world, and the server has refused its
# script.
joined() {
    grep -q '^marker answered' "$dir/client" && grep -q 'PlayerAdded on the client 7' "$dir/client" &&
        grep -q 'Replication illegal instance: Script:' "$dir/server" && grep -q 'PlayerAdded 7' "$dir/server"
}
await_until 120 joined || echo "the client did not join whole"
kill -TERM $client; wait $client
client=$?
# The server sees it leave.
await_until 120 grep -q '^clients 0' "$dir/server" || echo "the server did not see the client leave"
"$host" --client "127.0.0.1:$port" --version "another version" --seconds 600 > "$dir/other" 2>&1
other=$?
kill -TERM $server; wait $server
served=$?
trap - EXIT
show server client other

ended client $client 0
ended "client of another version" $other 1
ended server $served 0

expect "$dir/server" "Started network server "
expect "$dir/server" ":$port"
expect "$dir/client" "Connecting to 127.0.0.1:$port"
expect "$dir/client" "Connection accepted from 127.0.0.1:$port"
expect "$dir/client" "connected 127.0.0.1:$port"
expect "$dir/server" "New connection from 127.0.0.1:"
expect "$dir/server" "clients 1"
expect "$dir/server" "PlayerAdded 7, players 1"
# A client's scripts hear of players too, its own among them.
expect "$dir/client" "PlayerAdded on the client 7"
expect "$dir/server" "Replication illegal instance: Script:"
refuse "$dir/server" "client code ran"
expect "$dir/server" "clients 0"
expect "$dir/other" "Invalid version from 127.0.0.1:$port"
expect "$dir/other" "connection failed 22 ID_INVALID_PASSWORD"
# Every part the server holds is on the client; the anchored ones at the
# same position.
sed -n '/^Parts in the world/,$p' "$dir/server" | grep '^  ' | awk '{print $1}' > "$dir/parts"
for part in $(cat "$dir/parts"); do
    expect "$dir/client" "  $part "
done
grep ' anchored$' "$dir/server" > "$dir/anchored"
[ -s "$dir/anchored" ] || { echo "no anchored part on the server"; fail=1; }
while IFS= read -r line; do
    expect "$dir/client" "$line"
done < "$dir/anchored"
rm -rf "$dir"
exit $fail
