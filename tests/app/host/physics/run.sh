#!/bin/sh
# Serves the sample place with one vnthost that pushes RedBrick about, and
# joins it with another that watches: the world arrives before the marker's
# answer, physics streams after the marker request, and the brick ends at
# the same place on both ends. A game script may not ask for a marker.
. "$(dirname "$0")/../serving.sh"
host="$1"
place="$2"
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_physics.$$"
mkdir -p "$dir"
fail=0

"$host" "$place" --server 0 --seconds 28 --script "$here/push.lua" > "$dir/server" 2>&1 &
server=$!
wait_for_port

# The packet log goes next to the main log: the client's working folder.
mkdir -p "$dir/client.d"
(cd "$dir/client.d" && "$host" --client "127.0.0.1:$port" --seconds 15 --script "$here/watch.lua") > "$dir/client" 2>&1
client=$?
"$host" --client "127.0.0.1:$port" --identity 2 --script "$here/marker.lua" --seconds 5 > "$dir/game" 2>&1
wait $server
served=$?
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
