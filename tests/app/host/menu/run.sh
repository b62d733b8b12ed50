#!/bin/sh
# The game menu of a windowed game: Fullscreen, Help... and Exit are drawn
# as enabled entries (dark text on the menu bar) and do what they name when
# clicked through the X server, as a mouse would:
#  - Help... opens a window with the game's keys; its close box closes it;
#  - Exit ends the game long before its time, with the host's summary;
#  - Fullscreen fills the screen with the frame (in a second game).
set -eu
host=$1
vntui=$2
place=$3
out=$4/vnthost-menu
reader=$(dirname "$0")/../../../fixtures/images/read_image.py
mkdir -p "$out"
log="$out/out.txt"
"$host" "$place" --window 800x600 --diagnostics --seconds 120 >"$log" 2>"$out/err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
. "$(dirname "$0")/../await-window.sh"
await_window "$out/list.txt" 5000 || true
"$vntui" snapshot --title Vantor "$out/menu.png"

# The darkest pixels of each entry's 100 x 20 cell: an enabled entry's text
# is dark grey (below 110 in each channel), a disabled one's is not.
python3 "$reader" png "$out/menu.png" | python3 -c '
import sys
w, h, ch, px = sys.stdin.read().split()
w, ch = int(w), int(ch)
def rgb(x, y):
    i = 2 * ch * (y * w + x)
    return tuple(int(px[i + 2 * k:i + 2 * k + 2], 16) for k in range(3))
names = ["Tools", "Insert", "Fullscreen", "Help...", "Exit"]
dark = [sum(1 for y in range(20) for x in range(100 * i, 100 * i + 100) if max(rgb(x, y)) < 110) for i in range(5)]
print("dark text pixels per entry:", dict(zip(names, dark)))
for name, n in zip(names[2:], dark[2:]):
    assert n > 20, name + " does not read as enabled"
'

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
  await_until 120 frame_is "$1" || { echo "$2: the frame is $(frame_rect), not $1"; exit 1; }
}
# Waits for a window whose line matches $1 to come ($2 = yes) or go ($2 = no).
window_is() {
  if "$vntui" windows | grep -q "$1"; then [ "$2" = yes ]; else [ "$2" = no ]; fi
}
expect_window() {
  await_until 120 window_is "$1" "$2" ||
    { echo "the window $1 did not $([ "$2" = yes ] && echo come || echo go)"; exit 1; }
}

"$vntui" click $((ox + 350)),$((oy + 10))
expect_window '"Vantor Help"' yes
"$vntui" windows | grep -q ' EDIT "Walk: Up and Down' || { echo "the help does not tell the keys"; "$vntui" windows; exit 1; }
"$vntui" snapshot --title "Vantor Help" "$out/help.png"
# Its close box (WM_CLOSE) closes it; the game goes on.
help=$("$vntui" windows | grep ' "Vantor Help" ' | cut -d' ' -f1)
"$vntui" post "$help" 0x0010 0 0 >/dev/null
expect_window '"Vantor Help"' no

# The game may end before the click's last pause, and with it the reply.
"$vntui" click $((ox + 450)),$((oy + 10)) 2>/dev/null || true
await_line '^Game time: ' "$log" "$out/err.txt"
wait $pid
trap - EXIT
grep '^Game time: ' "$log" | awk '{ exit !($3 < 100) }' || { echo "Exit did not end the game early"; exit 1; }

# A second game: Fullscreen fills the screen with the frame, the view and
# the prompt strip laid out in it, and the entry shows its tick.
"$host" "$place" --window 800x600 --diagnostics --seconds 120 >"$out/full.txt" 2>"$out/full-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
await_window "$out/list.txt" 5000 || true
"$vntui" click $((ox + 250)),$((oy + 10))
expect_rect "0,0,1280,1024" "Fullscreen"
strip_laid_out() { "$vntui" windows | grep -q ' EDIT ".*rect=0,1000,1280,1024 '; }
await_until 120 strip_laid_out ||
  { echo "the prompt strip is not laid out below the full-screen view"; "$vntui" windows; exit 1; }
"$vntui" wait-idle || true
"$vntui" snapshot --title Vantor "$out/fullscreen.png"
# SIGTERM ends the game cleanly.
kill -TERM $pid
wait $pid
trap - EXIT
! grep -q 'Graphics failed to initialize' "$out/err.txt" "$out/full-err.txt"
echo "vnthost --window: the game menu's Fullscreen, Help... and Exit work"
