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
dir="${TMPDIR:-/tmp}/vnthost_clientwindow.$$"
mkdir -p "$dir"
fail=0

"$host" "$place" --server 0 --seconds 40 > "$dir/server" 2>&1 &
server=$!
wait_for_port

"$host" --client "127.0.0.1:$port" --window 640x480 --diagnostics --seconds 20 > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
tries=0
until grep -q "^connected " "$dir/client" && "$vntui" windows > "$dir/windows" 2>/dev/null &&
      grep -q '"Vantor"' "$dir/windows"; do
    tries=$((tries + 1))
    [ $tries -lt 400 ] || { echo "the client's window never came up"; show client server; exit 1; }
    sleep 0.05
done
# The parts arrive with the first packets after the connection; give them
# a moment to be drawn.
"$vntui" wait-idle
sleep 1
"$vntui" snapshot --title Vantor "$dir/snap.png" || { echo "no snapshot"; fail=1; }
wait $client
ended client $? 0
kill $server 2>/dev/null
wait $server 2>/dev/null
trap - EXIT
show client

expect "$dir/client" "connected 127.0.0.1:$port"
refuse "$dir/client" "Graphics failed to initialize"
expect "$dir/client" "  Brick "
# Pixels of the torso (blue) and of the baseplate (grey) are both there.
if [ -s "$dir/snap.png" ]; then
    counts=$(python3 "$reader" png "$dir/snap.png" | python3 -c '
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
print(blue, grey, int(w) * int(h))')
    echo "blue, grey, all: $counts"
    set -- $counts
    [ "$1" -gt $(($3 / 1000)) ] || { echo "no character in the client's window"; fail=1; }
    [ "$2" -gt $(($3 / 10)) ] || { echo "no baseplate in the client's window"; fail=1; }
fi
rm -rf "$dir"
[ $fail -eq 0 ] && echo "vnthost --client --window: the server's parts are drawn"
exit $fail
