#!/bin/sh
# A played place through the X server: "/" opens the chat line below the
# game, which takes what is typed; on the game menu, Help shows
# the game's help in a window of its own; Exit ends the program with status
# 0 and never offers to save the game over the place it came from.
. "$(dirname "$0")/../await.sh"
# The machine's own sound state, as a player has it.
unset ALSOFT_DRIVERS
vantor=$1
vntui=$2
place=$3
dir="${TMPDIR:-/tmp}/vantor_playmenu.$$"
mkdir -p "$dir"
fail=0
"$vantor" --play "$place" --diagnostics > "$dir/play" 2>&1 &
play=$!
trap 'kill $play 2>/dev/null || true' EXIT
drawn() { "$vntui" frames > "$dir/frames" 2>/dev/null && grep -q 'drawn=[1-9]' "$dir/frames"; }
await_until 480 drawn || { echo "the played place shows no frame"; cat "$dir/play"; exit 1; }
# The game view's top left corner on the screen; the menu's Exit sits 437
# pixels right of it on the menu strip.
"$vntui" windows > "$dir/windows"
corner=$(sed -n 's/.* "Vantor" id=1 rect=\([0-9]*\),\([0-9]*\),.*/\1 \2/p' "$dir/windows" | head -n 1)
set -- $corner
[ -n "${2:-}" ] || { echo "no game view:"; cat "$dir/windows"; exit 1; }
left=$1
top=$2
# "/" in the game opens the chat line below it, which takes the text typed.
"$vntui" --xtest move $((left + 600)),$((top + 400))
"$vntui" --xtest key slash
# Opened, the line is empty and has the keyboard.
opened() { "$vntui" windows > "$dir/windows" 2>/dev/null && grep -q ' EDIT "" ' "$dir/windows"; }
await_until 480 opened || { echo "\"/\" opens no chat line:"; cat "$dir/windows"; fail=1; }
"$vntui" --xtest type hello
typed() { "$vntui" windows > "$dir/windows" 2>/dev/null && grep -q ' EDIT "hello"' "$dir/windows"; }
await_until 480 typed || { echo "the chat line does not take the text typed:"; cat "$dir/windows"; fail=1; }
"$vntui" --xtest key Return
# Help, 330 pixels right of the corner, shows the game's help.
"$vntui" --xtest click $((left + 330)),$((top + 9))
helped() { "$vntui" windows > "$dir/windows" 2>/dev/null && grep -q '"Vantor Help"' "$dir/windows" &&
    grep -q 'EDIT "Walk: ' "$dir/windows"; }
await_until 480 helped || { echo "Help shows no help:"; cat "$dir/windows"; fail=1; }
# Closed, it gives the keyboard back to the game (WM_CLOSE is 16).
helpwin=$(sed -n 's/^\(0x[0-9a-f]*\) .*"Vantor Help".*/\1/p' "$dir/windows" | head -n 1)
[ -z "$helpwin" ] || "$vntui" post "$helpwin" 16 0 0
closed() { "$vntui" windows > "$dir/windows" 2>/dev/null && ! grep -q '"Vantor Help"' "$dir/windows"; }
await_until 480 closed || { echo "the help does not close"; fail=1; }
"$vntui" --xtest click $((left + 437)),$((top + 9))
# Asked to save, the program waits for an answer: the dialog is the fault.
asked() { "$vntui" dialog > "$dir/dialog" 2>/dev/null && grep -q 'Save changes' "$dir/dialog"; }
# Ended: no process, or one that only waits to be reaped.
gone() { ! ps -o stat= -p $play 2>/dev/null | grep -q '^[^Z]'; }
gone_or_asked() { gone || asked; }
await_until 480 gone_or_asked
if asked; then
    echo "Exit offers to save the played game over its place:"; cat "$dir/dialog"; fail=1
    kill -TERM $play
fi
wait $play
status=$?
trap - EXIT
[ $fail -ne 0 ] || [ $status -eq 0 ] || { echo "the played place ended with $status"; fail=1; }
grep -q 'Save changes' "$dir/play" && { echo "a save was offered"; fail=1; }
[ $fail -eq 0 ] || cat "$dir/play" | grep -v 'ALSA\|AL lib' | tail -20
rm -rf "$dir"
[ $fail -eq 0 ] && echo "Help helped; Exit ended the played place without offering to save it"
exit $fail
