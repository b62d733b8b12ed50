#!/bin/sh
# A solo game in a window whose local player P has the place's character:
# that character, dropped off the world, is followed by a new one.
. "$(dirname "$0")/../await.sh"
# The machine's own sound state, as a player has it.
unset ALSOFT_DRIVERS
host=$1
place=$2
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_solorespawn.$$"
mkdir -p "$dir"
# The game outlasts the wait (the run ends it).
"$host" "$place" --window 400x300 --player P --seconds 1200 --script "$here/drop.lua" > "$dir/out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
await_until 480 grep -q '^respawned\|^never respawned\|^no character' "$dir/out"
kill -TERM $pid; wait $pid
status=$?
trap - EXIT
fail=0
[ $status -eq 0 ] || { echo "the game ended with $status"; fail=1; }
grep -q '^respawned' "$dir/out" && echo "ok: respawned" || { echo "MISSING: respawned"; cat "$dir/out"; fail=1; }
rm -rf "$dir"
exit $fail
