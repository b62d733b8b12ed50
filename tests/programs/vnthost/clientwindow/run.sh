#!/bin/sh
# One vnthost serves the plate-and-brick place on 127.0.0.1; a second joins
# it as a windowed client, whose player asks for its character. The client
# says it is connected, and the snapshot of its window through the
# diagnostics channel shows what the server sent: the grey baseplate and,
# with the camera on the player's character, its blue torso, not an empty
# world.
. "$(dirname "$0")/../serving.sh"
host=$1
vntui=$2
place=$3
reader=$(dirname "$0")/../../../fixtures/images/read_image.py
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
dir="${TMPDIR:-/tmp}/vnthost_clientwindow.$$"
mkdir -p "$dir"
fail=0

# Both run until the test stops them (SIGTERM ends a game as if its time had
# passed); their seconds are a bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port

"$host" --client "127.0.0.1:$port" --window 640x480 --diagnostics --seconds 600 > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
client_window() {
    grep -q "^connected " "$dir/client" && "$vntui" windows > "$dir/windows" 2>/dev/null &&
        grep -q '"Vantor"' "$dir/windows"
}
await_until 480 client_window || { echo "the client's window never came up"; show client server; exit 1; }
# Pixels of the torso (blue) and of the baseplate (grey) are both there:
# the parts arrive with the first packets after the connection, so the
# window is taken until it shows them.
world_drawn() {
    "$vntui" snapshot --title Vantor "$dir/snap.png" && counts=$("$python" "$reader" png "$dir/snap.png" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
ch = int(ch)
data = bytes.fromhex(px)
blue = grey = 0
for i in range(0, len(data), ch):
    r, g, b = data[i], data[i + 1], data[i + 2]
    if r < 60 and b > g and b > r + 30:
        blue += 1
    elif abs(r - g) < 12 and abs(g - b) < 12 and 90 < r < 230:
        grey += 1
print(blue, grey, int(w) * int(h))') && set -- $counts && [ "$1" -gt $(($3 / 1000)) ] && [ "$2" -gt $(($3 / 10)) ]
}
await_until 480 world_drawn || { echo "the client's window does not show the character and the baseplate"; fail=1; }
echo "blue, grey, all: $counts"
kill -TERM $client; wait $client
ended client $? 0
kill -TERM $server; wait $server
trap - EXIT
show client

expect "$dir/client" "connected 127.0.0.1:$port"
refuse "$dir/client" "Graphics failed to initialize"
expect "$dir/client" "  Brick "
rm -rf "$dir"
[ $fail -eq 0 ] && echo "vnthost --client --window: the server's parts are drawn"
exit $fail
