#!/bin/sh
# Serves the sample place with one vnthost that pushes RedBrick about, and
# joins it with another that watches: the world arrives before the marker's
# answer, physics streams after the marker request, and the brick comes to
# rest at the same place on both ends. A game script may not ask for a
# marker.
. "$(dirname "$0")/../serving.sh"
# The game client has reached its marker request: its script failed or it
# ended.
game_answered() {
    grep -q 'SendMarker' "$dir/game" || ! kill -0 "$game" 2>/dev/null
}
host="$1"
place="$2"
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_physics.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed); their seconds are a
# bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 --script "$here/push.lua" > "$dir/server" 2>&1 &
server=$!
wait_for_port

# The packet log goes next to the main log: the client's working folder.
mkdir -p "$dir/client.d"
(cd "$dir/client.d" && exec "$host" --client "127.0.0.1:$port" --seconds 600 --script "$here/watch.lua") > "$dir/client" 2>&1 &
client=$!
game=
trap 'kill $client $server $game 2>/dev/null || true' EXIT
# The brick comes to rest on the server; the client sees it there.
await_until 300 grep -q '^brick at rest ' "$dir/server" || { echo "the brick never came to rest"; fail=1; }
rest=$(sed -n 's/^brick at rest //p' "$dir/server")
client_at_rest() {
    [ -n "$rest" ] && sed -n 's/^brick //p' "$dir/client" | tail -n 1 | awk -v rest="$rest" '{
        split(rest, r, " ")
        for (i = 1; i <= 3; i++) { d = $i - r[i]; if (d < 0) d = -d; if (d > 0.0625) exit 1 }
        found = 1 } END { exit !found }'
}
[ $fail -ne 0 ] || await_until 120 client_at_rest || { echo "the client never saw the brick at rest ($rest)"; fail=1; }
# A game script's marker request fails (the script stops with its error).
"$host" --client "127.0.0.1:$port" --identity 2 --script "$here/marker.lua" --seconds 600 > "$dir/game" 2>&1 &
game=$!
await_until 120 game_answered || echo "the game client did not come to the marker request"
kill -TERM $game 2>/dev/null; wait $game
kill -TERM $client; wait $client
client=$?
kill -TERM $server; wait $server
served=$?
trap - EXIT
show server client game

ended client $client 0
ended server $served 0
expect "$dir/server" "client joined"
expect "$dir/server" "pushes done"
[ "$(grep -c '^world ' "$dir/client")" = 1 ] || { echo "world printed other than once"; fail=1; }
expect "$dir/client" "world 4"
refuse "$dir/game" "marker sent from a game script"
expect "$dir/game" "SendMarker"

# RedBrick's final position on both ends, within 1/16 stud.
brick() { sed -n 's/^  RedBrick *(\([^,]*\), \([^,]*\), \([^)]*\)).*/\1 \2 \3/p' "$1" | tail -n 1; }
s=$(brick "$dir/server")
c=$(brick "$dir/client")
echo "RedBrick server ($s) client ($c)"
if [ -z "$s" ] || [ -z "$c" ] || ! echo "$s $c" | awk '{
        for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d < 0) d = -d; if (d > 0.0625) exit 1 }
    }'; then
    echo "RedBrick's positions differ"; fail=1
fi

# Received physics, none before the marker request went out.
log=$(ls "$dir"/client.d/PacketLog*.csv 2>/dev/null | head -n 1)
if [ -z "$log" ]; then
    echo "no packet log"; fail=1
else
    request=$(grep -n 'Snd,.*ID_REQUEST_MARKER' "$log" | head -n 1 | cut -d: -f1)
    physics=$(grep -n 'Rcv,.*ID_PHYSICS' "$log" | head -n 1 | cut -d: -f1)
    echo "marker request at line $request, first physics at line $physics"
    if [ -z "$request" ] || [ -z "$physics" ] || [ "$physics" -lt "$request" ]; then
        echo "physics did not follow the marker request"; fail=1
    fi
fi
rm -rf "$dir"
exit $fail
