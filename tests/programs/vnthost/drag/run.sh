#!/bin/sh
# A brick dragged through the game window by vntui, whose mouse input goes
# through the X server as a device's does: the studio's arrow tool gets the
# window's mouse and moves the brick along the plate; the drag is one
# waypoint, whose undo puts the brick back.
set -eu
host=$1
vntui=$2
place=$3
out=$4/vnthost-drag
mkdir -p "$out"
log="$out/out.txt"
"$host" "$place" --script "$(dirname "$0")/watch.lua" --window 320x240 --seconds 600 --diagnostics \
  >"$log" 2>"$out/err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
. "$(dirname "$0")/../await-window.sh"
await_window "$out/list.txt"
# The window's top-left corner on the screen.
origin=$(grep '"Vantor"' "$out/list.txt" | head -n 1 | sed 's/.* rect=\([0-9-]*\),\([0-9-]*\),.*/\1 \2/')
set -- $origin
# From the brick's pixel (the window's centre) 80 pixels to the right.
"$vntui" drag $(($1 + 160)),$(($2 + 120)) $(($1 + 240)),$(($2 + 120))
await_line '^undone ' "$log" "$out/err.txt"
# The game runs until the undo is seen (its time is a bound only a hang
# reaches); SIGTERM ends it cleanly.
kill -TERM $pid
wait $pid
trap - EXIT
cat "$log" | grep '^waypoint \|^moved \|^undone '
# One waypoint, named by the drag tool; the brick moved right along the
# plate, staying on it; the undo put it back where the place has it and
# left nothing more to undo.
grep -q '^waypoint PartDragTool$' "$log"
grep '^moved ' "$log" | awk '{ exit !($2 >= 2 && $3 > 0.5 && $3 < 0.7 && $4 > -0.01 && $4 < 0.01) }'
grep -q '^undone 0.000 0.600 0.000 more=false$' "$log"
! grep -q 'Graphics failed to initialize' "$out/err.txt"
echo "vnthost --window: the brick is dragged through the window"
