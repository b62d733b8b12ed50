#!/bin/sh
# vnthost serves the sample place as vantor --server does: a client that
# joins as vantor --join does (it makes its player and asks for no
# character) gets a character from the server, on the place's spawn
# location beside the bricks, where it stands; the bricks keep the places
# they fell to.
. "$(dirname "$0")/../serving.sh"
host=$1
place=$2
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_spawn.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed); their seconds are a
# bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port
"$host" --client "127.0.0.1:$port" --seconds 600 --script "$here/client.lua" > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
await_until 300 grep -q '^stands \|^never: ' "$dir/client" || echo "the client is still waiting"
kill -TERM $client; wait $client
ended client $? 0
kill -TERM $server; wait $server
ended server $? 0
trap - EXIT

# On the spawn location (its top at y 0.8, centred on x 0, z 12): a
# standing torso's centre is 3 studs above the ground it stands on.
stands=$(sed -n 's/^stands //p' "$dir/client")
echo "the character stands at ($stands)"
echo "$stands" | awk 'NF == 3 { dx = $1; dz = $3 - 12; if (dx < 0) dx = -dx; if (dz < 0) dz = -dz;
        dy = $2 - 3.8; if (dy < 0) dy = -dy; exit !(dx < 3 && dz < 3 && dy < 0.5) } NF != 3 { exit 1 }' ||
    { echo "the character does not stand on the spawn location"; fail=1; }
# The bricks fell onto the baseplate at the start and lie where they fell.
for brick in "RedBrick 0 0" "BlueBrick 6 -3" "YellowBrick -5 4"; do
    set -- $brick
    line=$(grep "^  $1 " "$dir/server")
    echo "$line" | sed 's/[(),]/ /g' | awk -v x="$2" -v z="$3" '{ dx = $2 - x; dy = $3 - 0.6; dz = $4 - z;
            exit !(dx * dx + dy * dy + dz * dz < 1) }' ||
        { echo "$1 is not within a stud of where it rested: $line"; fail=1; }
done
[ $fail -eq 0 ] || show server client
rm -rf "$dir"
[ $fail -eq 0 ] && echo "the joining character stands on the spawn location; the bricks lie where they fell"
exit $fail
