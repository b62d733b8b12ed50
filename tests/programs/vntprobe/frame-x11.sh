#!/bin/sh
# The frame scene on the X display: the same facts as on the headless
# screen and the picture read back from the server equal to the headless
# one pixel for pixel. Then the scene stays up with the diagnostics
# channel, and Alt+F typed through vntui opens File's popup as a visible
# top-level window (a pop-up, not a child) titled "File".
set -eu
probe=$1
vntui=$2
out=$3
"$probe" ui frame --png "$out/frame-headless.png" >"$out/frame-headless.txt"
"$probe" ui frame --x11 --png "$out/frame-x11.png" >"$out/frame-x11.txt"
cmp "$out/frame-headless.txt" "$out/frame-x11.txt"
cmp "$out/frame-headless.png" "$out/frame-x11.png"

"$probe" ui frame --x11 --seconds 120 --diagnostics >"$out/frame-live.txt" 2>"$out/frame-live-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
tries=0
# The scene plays its own keys and clicks before it shows the picture and
# prints its facts; the channel answers already while it does, so the test
# waits for the facts before it types.
until grep -q '^mdi-buttons ' "$out/frame-live.txt" && "$vntui" windows >"$out/frame-before.txt" 2>/dev/null &&
      grep -q ' "Doc12 - Vantor" ' "$out/frame-before.txt"; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || { echo "the frame never came up"; cat "$out/frame-live-err.txt"; exit 1; }
  sleep 0.05
done
"$vntui" wait-idle
# No popup before the keys.
! grep -q ' "File" ' "$out/frame-before.txt"
"$vntui" key alt+f
"$vntui" wait-idle
"$vntui" windows >"$out/frame-after.txt"
# WS_POPUP and WS_VISIBLE set, WS_CHILD and WS_MINIMIZE clear: style 0x9.......
grep -Eq ' "File" id=[0-9]+ rect=[-0-9,]+ style=0x9[0-9a-f]{7} ' "$out/frame-after.txt" || {
  echo "no visible File popup among:"
  cat "$out/frame-after.txt"
  exit 1
}
kill $pid 2>/dev/null || true
wait $pid || true
trap - EXIT
echo "frame: same facts, same pixels; Alt+F shows the File popup"
