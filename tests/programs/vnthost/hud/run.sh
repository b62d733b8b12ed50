#!/bin/sh
# The game's HUD in the window of a solo game whose local player P has a
# character at half health, and the chat prompt below the view:
#  - the health bar's lower half is green (129, 197, 22) and its upper half
#    red, each within 2 per channel;
#  - the keys come through the X server, as a keyboard sends them;
#  - "/" in the view moves the focus into the prompt with an empty text, "/"
#    inside the prompt is text, Enter sends the line (the chat output over
#    the view shows it), leaves the hint and gives the keys back to the
#    view, where "/" opens the prompt again; Escape abandons the text;
#  - the prompt's strip is drawn: the edit's white background with the
#    hint's dark text, nothing but the caret once opened, the typed text
#    (narrower than the hint) while typing, the hint again after Enter.
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
host=$1
vntui=$2
place=$3
out=$4/vnthost-hud
reader=$(dirname "$0")/../../../fixtures/images/read_image.py
mkdir -p "$out"
hint='"To chat click here or press the "/" key"'
. "$(dirname "$0")/../await.sh"

# The game outlasts every wait below (the run ends it).
"$host" "$place" --window 1024x768 --diagnostics --player P --seconds 1200 >"$out/out.txt" 2>"$out/err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
# The game repaints while the character settles, so the screen is not
# idle for long: wait for the windows, then for each state to be drawn.
prompt_listed() {
  "$vntui" windows >"$out/list.txt" 2>/dev/null && grep -q ' EDIT ' "$out/list.txt"
}
await_until 480 prompt_listed || { echo "the window never came up"; cat "$out/err.txt"; exit 1; }
grep -q "^0x[0-9a-f]* EDIT $hint .*rect=0,768,1024,792 " "$out/list.txt" || {
  echo "no chat prompt below the view:"; cat "$out/list.txt"; exit 1; }

# Python lines that read a snapshot from stdin: rgb(x, y) of its pixels.
read_pixels='
import sys
w, h, ch, px = sys.stdin.read().split()
w, h, ch = int(w), int(h), int(ch)
def rgb(x, y):
    i = 2 * ch * (y * w + x)
    return tuple(int(px[i + 2 * k:i + 2 * k + 2], 16) for k in range(3))
'
# The health bar: the pixels of the bar's green, their box, a probe in the
# middle of the lower half and one in the middle of the upper half.
health_bar() {
  "$python" "$reader" png "$out/before.png" | "$python" -c "$read_pixels"'
def near(a, b):
    return all(abs(p - q) <= 2 for p, q in zip(a, b))
green, red = (129, 197, 22), (255, 0, 0)
cells = [(x, y) for y in range(768) for x in range(w // 2, w) if near(rgb(x, y), green)]
assert cells, "no pixel of the bar is green"
x0, x1 = min(c[0] for c in cells), max(c[0] for c in cells)
y0, y1 = min(c[1] for c in cells), max(c[1] for c in cells)
print("green part: x %d..%d, y %d..%d" % (x0, x1, y0, y1))
# On a 768-pixel view the bar is 9.6 x 96: half of it green.
assert 8 <= x1 - x0 + 1 <= 11, "bar width %d" % (x1 - x0 + 1)
assert 46 <= y1 - y0 + 1 <= 50, "green height %d" % (y1 - y0 + 1)
cx = (x0 + x1) // 2
lower, upper = rgb(cx, (y0 + y1) // 2), rgb(cx, y0 - (y1 - y0 + 1) // 2)
print("lower half", lower, "upper half", upper)
assert near(lower, green), "the lower half is not green"
assert near(upper, red), "the upper half is not red"
' >"$out/bar.txt" 2>&1
}

# The prompt's text, as the window list shows it.
prompt_text() {
  "$vntui" windows | sed -n 's/^0x[0-9a-f]* EDIT \(".*"\) id=.*/\1/p'
}
# Waits for the prompt to show the text $1 ($2 names the step).
expect_text() {
  await_until 480 prompt_shows "$1" || { echo "$2: the prompt shows $(prompt_text), not $1"; exit 1; }
}
prompt_shows() {
  [ "$(prompt_text)" = "$1" ]
}
# Pixels that differ between two snapshots in the chat output's area (the
# view's top-left, below the main menu and above the horizon). The sky may
# still shift by a step or two while the camera settles behind the
# character, so only a change of more than 24 in a channel counts: chat
# text differs from the sky by far more.
chat_changes() {
  "$python" "$reader" png "$1" png "$2" | "$python" -c '
import sys
a, b = sys.stdin.read().splitlines()
def load(line):
    w, h, ch, px = line.split()
    return int(w), int(ch), px
w, ch, pa = load(a)
_, _, pb = load(b)
n = 0
for y in range(25, 150):
    for x in range(0, 500):
        i = 2 * ch * (y * w + x)
        if any(abs(int(pa[i + k:i + k + 2], 16) - int(pb[i + k:i + k + 2], 16)) > 24 for k in (0, 2, 4)):
            n += 1
print(n)'
}

# The prompt's strip (the 24 rows below the view): checks that its most
# common colour is the edit's background (white) and prints how many pixels
# differ from it and the right edge of those pixels.
strip_ink() {
  "$python" "$reader" png "$1" | "$python" -c "$read_pixels"'
from collections import Counter
assert h == 792, "the window is %d rows high" % h
cells = [(x, y, rgb(x, y)) for y in range(768, 792) for x in range(w)]
background = Counter(c for _, _, c in cells).most_common(1)[0][0]
assert background == (255, 255, 255), "the prompt strip is %s, not the edit background" % (background,)
ink = [(x, y) for x, y, c in cells if c != background]
print(len(ink), max([x for x, _ in ink] or [-1]))'
}

# Takes the snapshot $1 and tells whether the prompt's strip shows what $2
# names: "empty" (at most the caret, 48 pixels), "typed" (more than 20
# pixels of text, ending before x 60) or "hint" (more than 150 pixels, up
# to beyond x 150).
strip_shows() {
  "$vntui" snapshot --title Vantor "$1" || return 1
  # A strip not drawn yet fails strip_ink's own check.
  ink=$(strip_ink "$1" 2>/dev/null) || return 1
  set -- "$2" $ink
  [ $# -eq 3 ] || return 1
  case $1 in
    empty) [ "$2" -le 48 ] ;;
    typed) [ "$2" -gt 20 ] && [ "$3" -lt 60 ] ;;
    hint) [ "$2" -gt 150 ] && [ "$3" -gt 150 ] ;;
  esac
}
# The hint and the health bar drawn over a settled view: the view may
# first show the camera where the place left it, and the character falls
# onto the plate with the camera following it, so the chat output's area is
# compared with an earlier picture until nothing of chat size has changed
# there for five seconds (the later checks compare it with this picture).
before_drawn() {
  strip_shows "$out/before.png" hint && health_bar || return 1
  now=$(date +%s)
  if [ -f "$out/last.png" ] && [ "$(chat_changes "$out/last.png" "$out/before.png")" -eq 0 ]; then
    [ $((now - last_at)) -ge 5 ]
    return
  fi
  cp "$out/before.png" "$out/last.png"
  last_at=$now
  return 1
}
rm -f "$out/last.png"
await_until 480 before_drawn ||
  { echo "the hint and the health bar are not drawn over a settled view:"; cat "$out/bar.txt"; exit 1; }
cat "$out/bar.txt"

"$vntui" --xtest key slash
expect_text '""' '"/" in the view'
await_until 480 strip_shows "$out/open.png" empty || { echo "the opened prompt still shows text"; exit 1; }
"$vntui" --xtest key h
"$vntui" --xtest key i
"$vntui" --xtest key slash
expect_text '"hi/"' '"/" in the prompt'
await_until 480 strip_shows "$out/typed.png" typed || { echo "the typed text is not drawn"; exit 1; }
"$vntui" --xtest key enter
expect_text "$hint" 'after Enter'
# The hint comes back and the chat output shows the line.
sent_drawn() {
  strip_shows "$out/sent.png" hint && [ "$(chat_changes "$out/open.png" "$out/sent.png")" -gt 50 ]
}
await_until 480 sent_drawn || { echo "the hint or the chat line is not drawn after Enter"; exit 1; }
[ "$(chat_changes "$out/before.png" "$out/open.png")" -eq 0 ] || { echo "the chat output changed before Enter"; exit 1; }
# The prompt's strip in each state: the hint (dark text over about 200
# pixels), empty with the caret (at most a 2-pixel column), "hi/" (text
# ending near the left edge), the hint again.
ink=$(strip_ink "$out/before.png"); set -- $ink; echo "prompt with the hint: $1 pixels of text up to x $2"
[ "$1" -gt 150 ] && [ "$2" -gt 150 ] || { echo "the hint is not drawn"; exit 1; }
hint_ink=$1
ink=$(strip_ink "$out/open.png"); set -- $ink; echo "opened prompt: $1 pixels besides the background"
[ "$1" -le 48 ] || { echo "the opened prompt still shows text"; exit 1; }
ink=$(strip_ink "$out/typed.png"); set -- $ink; echo "typed prompt: $1 pixels of text up to x $2"
[ "$1" -gt 20 ] && [ "$2" -lt 60 ] || { echo "the typed text is not drawn"; exit 1; }
ink=$(strip_ink "$out/sent.png"); set -- $ink; echo "prompt after Enter: $1 pixels of text up to x $2"
[ "$1" -ge $((hint_ink - 48)) ] && [ "$2" -gt 150 ] || { echo "the hint is not drawn again"; exit 1; }
changed=$(chat_changes "$out/open.png" "$out/sent.png")
echo "chat output: $changed pixels changed"
[ "$changed" -gt 50 ]
# The keys are the view's again: "/" opens the prompt; Escape abandons.
"$vntui" --xtest key slash
expect_text '""' '"/" in the view after Enter'
"$vntui" --xtest key x
"$vntui" --xtest key esc
expect_text "$hint" 'after Escape'

kill $pid 2>/dev/null || true
wait $pid || true
trap - EXIT
! grep -q 'Graphics failed to initialize' "$out/err.txt"
echo "vnthost --window: the health bar and the chat prompt work"
