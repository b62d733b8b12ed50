#!/bin/sh
# vnthost draws the plate-and-brick place live in a 320 x 240 window while
# the game runs 3 s: the window's snapshot through the diagnostics channel
# shows a picture (many colours, not one), drawn by the scene graph that
# the Automatic graphics mode starts in (no fallback warning), and graphics
# do not fail.
set -eu
host=$1
vntui=$2
place=$3
out=$4
reader=$(dirname "$0")/../../../fixtures/images/read_image.py
rm -f "$out/window-snap.png"
"$host" "$place" --window 320x240 --seconds 3 --diagnostics >"$out/window-out.txt" 2>"$out/window-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
. "$(dirname "$0")/../await-window.sh"
await_window "$out/window-list.txt"
sleep 0.5
"$vntui" snapshot --title Vantor "$out/window-snap.png"
wait $pid
trap - EXIT
cat "$out/window-err.txt"
grep -q '^Parts in the world: 2$' "$out/window-out.txt"
! grep -q 'Direct3D error: ' "$out/window-err.txt"
! grep -q 'Graphics failed to initialize' "$out/window-err.txt"
colours=$(python3 "$reader" png "$out/window-snap.png" | python3 -c '
import sys
w, h, ch, px = sys.stdin.read().split()
n = 2 * int(ch)
print(len({px[i:i + n] for i in range(0, len(px), n)}))')
echo "colours: $colours"
[ "$colours" -gt 16 ]
echo "vnthost --window: the place is drawn"
