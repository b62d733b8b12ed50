#!/bin/sh
# The game menu of a windowed game: its five entries are drawn as enabled
# entries (dark text on the menu bar; Tools and Insert once the game has run
# for ten seconds) and do what they name when clicked through the X server,
# as a mouse would:
#  - Tools opens the tools window; a click on Grab makes it the game's tool,
#    which the window shows selected when opened again; Tools closes it;
#  - Insert opens the toolbox of the models beside the place; a double click
#    on one inserts it into the game (its part is in the summary);
#  - Help... opens a window with the game's keys; its close box closes it;
#  - Exit ends the game long before its time, with the host's summary;
#  - Fullscreen fills the screen with the frame (in a second game).
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
host=$1
vntui=$2
place=$3
out=$4/vnthost-menu
fixtures=$(dirname "$0")/../../../fixtures
reader=$fixtures/images/read_image.py
mkdir -p "$out/place"
# The place with a model beside it: the toolbox lists the models in the
# place's folder.
cp "$place" "$out/place/"
cp "$fixtures/model_with_part.vntm" "$out/place/Wall.vntm"
place=$out/place/$(basename "$place")
log="$out/out.txt"
# Every wait below is bounded well under the test's time-out, by a bound
# only a hang reaches (cases run side by side on a loaded machine); each
# says which step it waits on.
bound=240
step() { echo "step: $*"; }
"$host" "$place" --window 800x600 --diagnostics --seconds 1200 >"$log" 2>"$out/err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
. "$(dirname "$0")/../await-window.sh"
step "the game's window comes up"
await_until $bound vantor_listed "$out/list.txt" || { echo "the window never came up"; exit 1; }

# The darkest pixels of each entry's 100 x 20 cell: an enabled entry's text
# is dark grey (below 110 in each channel), a disabled one's is not. True
# when every entry named (all five when none is) reads as enabled; the
# counts go to $out/dark.txt.
menu_enabled() {
  "$vntui" snapshot --title Vantor "$out/menu.png" >/dev/null 2>&1 || return 1
  "$python" "$reader" png "$out/menu.png" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
wanted = sys.argv[1:]
w, ch = int(w), int(ch)
def rgb(x, y):
    i = 2 * ch * (y * w + x)
    return tuple(int(px[i + 2 * k:i + 2 * k + 2], 16) for k in range(3))
names = ["Tools", "Insert", "Fullscreen", "Help...", "Exit"]
dark = [sum(1 for y in range(20) for x in range(100 * i, 100 * i + 100) if max(rgb(x, y)) < 110) for i in range(5)]
print("dark text pixels per entry:", dict(zip(names, dark)))
sys.exit(0 if all(n > 20 for name, n in zip(names, dark) if name in wanted or not wanted) else 1)
' "$@" >"$out/dark.txt"
}
step "all five menu entries read as enabled"
await_until $bound menu_enabled || { cat "$out/dark.txt"; echo "the menu does not read as enabled"; exit 1; }
cat "$out/dark.txt"

# The window that shows at (x, y) of the frame: vntui clicks through the
# X server at screen points.
origin=$(grep '"Vantor"' "$out/list.txt" | head -n 1 | sed 's/.* rect=\([0-9-]*\),\([0-9-]*\),.*/\1 \2/')
set -- $origin
ox=$1
oy=$2
frame_rect() { "$vntui" windows | grep ' "Vantor" ' | head -n 1 | sed 's/.* rect=\([0-9,-]*\) .*/\1/'; }
# Waits for the frame's rectangle to be $1.
frame_is() { [ "$(frame_rect)" = "$1" ]; }
expect_rect() {
  step "the frame becomes $1"
  await_until $bound frame_is "$1" || { echo "$2: the frame is $(frame_rect), not $1"; exit 1; }
}
# Waits for a window whose line matches $1 to come ($2 = yes) or go ($2 = no).
window_is() {
  if "$vntui" windows | grep -q "$1"; then [ "$2" = yes ]; else [ "$2" = no ]; fi
}
expect_window() {
  step "the window $1 $([ "$2" = yes ] && echo comes || echo goes)"
  await_until $bound window_is "$1" "$2" ||
    { echo "the window $1 did not $([ "$2" = yes ] && echo come || echo go)"; exit 1; }
}
# The list of the top-level window titled $1: "hwnd left top" on screen.
list_of() {
  owner=$("$vntui" windows | grep " \"$1\" " | head -n 1 | cut -d' ' -f1)
  "$vntui" windows | grep " LISTBOX .*parent=$owner\$" | head -n 1 |
    sed 's/^\(0x[0-9a-f]*\) .* rect=\([0-9-]*\),\([0-9-]*\),.*/\1 \2 \3/'
}
# A click on the game while one of its other windows is active: the first
# press only activates the game (the game swallows it), the second acts.
game_click() {
  "$vntui" click "$1"
  "$vntui" click "$1"
}
# A screen point "x,y" in the first entry of the list "$1" (as list_of
# gives it).
first_entry() {
  set -- $1
  echo "$(($2 + 20)),$(($3 + 4))"
}

"$vntui" click $((ox + 50)),$((oy + 10))
expect_window '"Vantor Tools"' yes
tools=$(list_of "Vantor Tools")
# Grab is the third tool: a click on the first and Down twice make it the
# game's tool (the tools window is active, its list has the keyboard: the
# keys come through the X server, as a keyboard sends them).
"$vntui" click "$(first_entry "$tools")"
"$vntui" --xtest key down
"$vntui" --xtest key down
step "Grab is selected in the tools window"
# The selected entry of the tools window's list (control 1041), from its
# picture: the index of the highlighted band (its top over its height).
selected_tool() {
  "$vntui" snapshot --id 1041 "$out/tools.png" >/dev/null 2>&1 || return 1
  "$python" "$reader" png "$out/tools.png" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
w, h, ch = int(w), int(h), int(ch)
def lit(y):
    n = 0
    for x in range(4, w - 20):
        i = 2 * ch * (y * w + x)
        r, g, b = (int(px[i + 2 * k:i + 2 * k + 2], 16) for k in range(3))
        n += b > 100 and r < 90 and g < 130
    return n > (w - 24) // 2
rows = [y for y in range(h) if lit(y)]
print(round(rows[0] / len(rows)) if rows else -1)
'
}
grab_selected() { [ "$(selected_tool)" = 2 ]; }
await_until $bound grab_selected || { echo "a click on Grab does not select it"; exit 1; }
# Tools again closes the window; opened once more, it shows the game's
# current tool: Grab.
game_click $((ox + 50)),$((oy + 10))
expect_window '"Vantor Tools"' no
"$vntui" click $((ox + 50)),$((oy + 10))
expect_window '"Vantor Tools"' yes
tools=$(list_of "Vantor Tools")
step "the reopened tools window shows Grab as the game's tool"
await_until $bound grab_selected || { echo "Grab is not the game's tool"; exit 1; }

game_click $((ox + 150)),$((oy + 10))
expect_window '"Vantor Toolbox"' yes
toolbox=$(list_of "Vantor Toolbox")
# The game's world has no part named Part until the toolbox's model (whose
# part it is) is inserted: vntui parts lists the world's parts as the
# summary does.
inserted() { "$vntui" parts | grep -q '^  Part  *('; }
! inserted || { echo "the model's part is in the game before the double click"; exit 1; }
# The list's messages since the last double click, gathered from the
# message log (which keeps only its newest lines) into $out/messages.txt.
list_messages() {
  "$vntui" log --clear | grep ' LISTBOX ' >>"$out/messages.txt" || true
}
# The list takes the second press as a double click only within the
# double-click time of the first; on a loaded machine vntui's two clicks
# may come further apart than that and read as two single clicks, which
# insert nothing. Such a pair (two presses, no double click in the log)
# is double-clicked again; a double click the list took must insert the
# model.
double_click_done() {
  list_messages
  inserted && return 0
  grep -q 'WM_LBUTTONDBLCLK LISTBOX' "$out/messages.txt" && return 1
  [ "$(grep -c 'WM_LBUTTONDOWN LISTBOX' "$out/messages.txt")" -ge 2 ] || return 1
  echo "the two clicks came too far apart to make a double click: double-clicking again"
  : >"$out/messages.txt"
  "$vntui" dclick "$(first_entry "$toolbox")"
  return 1
}
step "a double click on the toolbox's model inserts it into the game"
"$vntui" log --clear >/dev/null
: >"$out/messages.txt"
"$vntui" dclick "$(first_entry "$toolbox")"
await_until $bound double_click_done || {
  echo "the toolbox's model was not inserted; the list's messages:"; cat "$out/messages.txt"; exit 1; }
"$vntui" snapshot --id 1043 "$out/toolbox.png"

game_click $((ox + 350)),$((oy + 10))
expect_window '"Vantor Help"' yes
"$vntui" windows | grep -q ' EDIT "Walk: Up and Down' || { echo "the help does not tell the keys"; "$vntui" windows; exit 1; }
"$vntui" snapshot --title "Vantor Help" "$out/help.png"
# Its close box (WM_CLOSE) closes it; the game goes on.
help=$("$vntui" windows | grep ' "Vantor Help" ' | cut -d' ' -f1)
"$vntui" post "$help" 0x0010 0 0 >/dev/null
expect_window '"Vantor Help"' no

# The game may end before the click's last pause, and with it the reply.
"$vntui" click $((ox + 450)),$((oy + 10)) 2>/dev/null || true
step "the game ends with its summary"
await_until $bound grep -q '^Game time: ' "$log" || { echo "no summary among:"; cat "$log" "$out/err.txt"; exit 1; }
wait $pid
trap - EXIT
grep '^Game time: ' "$log" | awk '{ exit !($3 < 1150) }' || { echo "Exit did not end the game early"; exit 1; }
grep -q '^  Part  *(' "$log" || { echo "the toolbox's model was not inserted:"; cat "$log" "$out/err.txt"; exit 1; }

# A second game: Fullscreen fills the screen with the frame, the view and
# the prompt strip laid out in it, and the entry shows its tick.
"$host" "$place" --window 800x600 --diagnostics --seconds 1200 >"$out/full.txt" 2>"$out/full-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
step "the second game's window comes up"
await_until $bound vantor_listed "$out/list.txt" || { echo "the window never came up"; exit 1; }
# The entries take clicks once the game is idle (the first game checked
# that they are drawn).
"$vntui" wait-idle 5000 || true
"$vntui" click $((ox + 250)),$((oy + 10))
expect_rect "0,0,1280,1024" "Fullscreen"
strip_laid_out() { "$vntui" windows | grep -q ' EDIT ".*rect=0,1000,1280,1024 '; }
step "the prompt strip is laid out below the full-screen view"
await_until $bound strip_laid_out ||
  { echo "the prompt strip is not laid out below the full-screen view"; "$vntui" windows; exit 1; }
# The picture (for a person to look at) once the view has drawn two
# frames at its new size.
frames_drawn() { "$vntui" frames | sed -n 's/^frames drawn=//p'; }
laid_out_at=$(frames_drawn)
frames_past() { [ "$(frames_drawn)" -ge $((laid_out_at + 2)) ]; }
step "the full-screen view draws"
await_until $bound frames_past || { echo "the full-screen view draws no frame"; exit 1; }
"$vntui" snapshot --title Vantor "$out/fullscreen.png"
# SIGTERM ends the game cleanly.
kill -TERM $pid
wait $pid
trap - EXIT
! grep -q 'Graphics failed to initialize' "$out/err.txt" "$out/full-err.txt"
echo "vnthost --window: the game menu's Tools, Insert, Fullscreen, Help... and Exit work"
