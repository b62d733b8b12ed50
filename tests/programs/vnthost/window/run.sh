#!/bin/sh
# vnthost draws the plate-and-brick place live in a 320 x 240 window while
# the game runs: the window's snapshot through the diagnostics channel
# shows a picture (many colours, not one), drawn by the scene graph that
# the Automatic graphics mode starts in (no fallback warning), and graphics
# do not fail.
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
host=$1
vntui=$2
place=$3
out=$4
reader=$(dirname "$0")/../../../fixtures/images/read_image.py
rm -f "$out/window-snap.png"
# The game runs until the picture is there and SIGTERM ends it (as if its
# time had passed); its seconds are a bound only a hang reaches.
"$host" "$place" --window 320x240 --seconds 600 --diagnostics >"$out/window-out.txt" 2>"$out/window-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
. "$(dirname "$0")/../await-window.sh"
await_window "$out/window-list.txt"
# The number of colours in the window's snapshot.
colours() {
  "$python" "$reader" png "$out/window-snap.png" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
n = 2 * int(ch)
print(len({px[i:i + n] for i in range(0, len(px), n)}))'
}
drawn() {
  "$vntui" snapshot --title Vantor "$out/window-snap.png" && [ "$(colours)" -gt 16 ]
}
await_until 480 drawn || true
kill -TERM $pid
wait $pid
trap - EXIT
cat "$out/window-err.txt"
grep -q '^Parts in the world: 2$' "$out/window-out.txt"
! grep -q 'Direct3D error: ' "$out/window-err.txt"
! grep -q 'Graphics failed to initialize' "$out/window-err.txt"
echo "colours: $(colours)"
[ "$(colours)" -gt 16 ]
echo "vnthost --window: the place is drawn"
