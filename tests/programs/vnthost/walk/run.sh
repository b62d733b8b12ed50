#!/bin/sh
# The local player's character walks by the keyboard: for each of Up and W,
# a windowed solo game whose player P has a character standing on the
# studded baseplate, the key held through the X server (as a keyboard
# would) walks the character at least 10 studs. The pointer passes over the
# window and leaves it first: with no window manager the keys still reach
# the game. The key is held, and the game runs, until the character has
# walked; their times are a bound only a hang reaches, and SIGTERM ends the
# game cleanly.
set -eu
host=$1
vntui=$2
keyhold=$3
place=$4
out=$5/vnthost-walk
mkdir -p "$out"
. "$(dirname "$0")/../await-window.sh"
for key in Up w; do
  log="$out/$key.txt"
  "$host" "$place" --script "$(dirname "$0")/character.lua" --window 800x600 --diagnostics --player P \
    --seconds 600 >"$log" 2>"$out/$key-err.txt" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  await_window "$out/list.txt" || true
  await_line '^ready ' "$log" "$out/$key-err.txt"
  "$vntui" snapshot --title Vantor "$out/$key-before.png"
  "$keyhold" "$key" 60000 400,300 1200,1000 &
  held=$!
  trap 'kill $pid $held 2>/dev/null || true' EXIT
  await_line '^walked ' "$log" "$out/$key-err.txt"
  kill -TERM $held
  wait $held
  "$vntui" snapshot --title Vantor "$out/$key-after.png"
  kill -TERM $pid
  wait $pid
  trap - EXIT
  grep '^ready \|^walked ' "$log"
  ! grep -q 'Graphics failed to initialize' "$out/$key-err.txt"
done
echo "vnthost --window --player: the character walks by Up and by W"
