#!/bin/sh
# A solo game's character, dropped off the world, is followed by a new one,
# each way into a solo game:
#   vnthost PLACE --window --player P   the place's character model P
#   vantor --play PLACE                  the character the played place gives
. "$(dirname "$0")/../await.sh"
# The machine's own sound state, as a player has it.
unset ALSOFT_DRIVERS
host=$1
vantor=$2
soloPlace=$3
playedPlace=$4
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_solorespawn.$$"
mkdir -p "$dir"
fail=0

# Runs one way (its name, then its command) until its character came back
# or the script gave up; each game outlasts the wait (the run ends it).
respawns() {
    way=$1
    shift
    "$@" > "$dir/$way" 2>&1 &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
    await_until 480 grep -q '^respawned\|^never respawned\|^no character' "$dir/$way"
    kill -TERM $pid; wait $pid
    status=$?
    trap - EXIT
    [ $status -eq 0 ] || { echo "$way: the game ended with $status"; fail=1; }
    if grep -q '^respawned' "$dir/$way"; then
        echo "ok: $way respawned"
    else
        echo "MISSING: $way respawned"; grep -v 'ALSA\|AL lib\|^info' "$dir/$way" | tail -20; fail=1
    fi
}

respawns vnthost "$host" "$soloPlace" --window 400x300 --player P --seconds 1200 --script "$here/drop.lua"
# A command-line script is one text: the file without its comment lines.
respawns vantor "$vantor" --play "$playedPlace" -Script "$(grep -v '^--' "$here/drop.lua")"
rm -rf "$dir"
exit $fail
