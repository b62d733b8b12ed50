#!/bin/sh
# Keys and clicks reach the game through the window (the key through the X
# server, as a keyboard sends it): vnthost prints every
# input event the game gets. A key is one key-down then one key-up with the
# key's code and no modifiers; a click on the game is a button down and up.
set -eu
host=$1
vntui=$2
place=$3
out=$4
log="$out/input-out.txt"
# The game outlasts every wait below (the run ends it): on a loaded
# machine a short game could end before the key reaches it.
"$host" "$place" --window 320x240 --seconds 1200 --diagnostics --print-input >"$log" 2>"$out/input-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
. "$(dirname "$0")/../await-window.sh"
await_window "$out/input-list.txt"
# Waits for a line matching the pattern in the printed events (a bound
# only a hang reaches).
await() {
  await_line "$1" "$log" "$out/input-err.txt"
}
"$vntui" --xtest key a
await '^input 11 key=97 '
# The key is exactly one down, then one up.
grep '^input 1[01] ' "$log" >"$out/input-keys.txt"
printf 'input 10 key=97 mods=0 x=0 y=0\ninput 11 key=97 mods=0 x=0 y=0\n' | cmp - "$out/input-keys.txt"
"$vntui" click 160,120
await '^input 4 key=0 mods=0 '
grep -q '^input 3 key=0 mods=0 ' "$log"
kill $pid 2>/dev/null || true
wait $pid || true
trap - EXIT
! grep -q 'Graphics failed to initialize' "$out/input-err.txt"
echo "vnthost --print-input: a key and a click reach the game"
