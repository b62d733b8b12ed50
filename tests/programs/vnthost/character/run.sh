#!/bin/sh
# Serves the sample place and joins it with a client that asks for its
# character: the server loads it for the client's player and places it on
# the place's spawn location (x 0, z 12); the character replicates back to
# the client.
. "$(dirname "$0")/../serving.sh"
host="$1"
place="$2"
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_character.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed); their seconds are a
# bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port

"$host" --client "127.0.0.1:$port" --seconds 600 --script "$here/join.lua" > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
await_until 300 grep -q '^head \|^no character' "$dir/client" || echo "the client is still waiting"
kill -TERM $client; wait $client
client=$?
kill -TERM $server; wait $server
served=$?
trap - EXIT
show server client

ended client $client 0
ended server $served 0
# The server named the unnamed player, and its character after it.
grep -qxF "Player1 true" "$dir/client" && echo "ok: Player1 true" || { echo "MISSING: Player1 true"; fail=1; }
head=$(sed -n 's/^head \([^ ]*\) \([^ ]*\)$/\1 \2/p' "$dir/client")
echo "head at ($head)"
if [ -z "$head" ] || ! echo "$head" | awk '{
        dx = $1; dz = $2 - 12; if (dx < 0) dx = -dx; if (dz < 0) dz = -dz;
        if (dx > 1 || dz > 1) exit 1 }'; then
    echo "head not within 1 stud of x 0, z 12"; fail=1
fi
rm -rf "$dir"
exit $fail
