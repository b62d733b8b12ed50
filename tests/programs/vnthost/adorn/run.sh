#!/bin/sh
# The game window draws each frame's adornments over the world: with the
# brick selected through a script, the window's snapshot shows the
# selection box in the selection colour (0.1, 0.6, 1.0); without a
# selection no pixel has that colour.
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
host=$1
vntui=$2
place=$3
out=$4/vnthost-adorn
reader=$(dirname "$0")/../../../fixtures/images/read_image.py
mkdir -p "$out"
printf 'game:GetService("Selection"):Set({workspace.Brick})\n' >"$out/select.lua"
printf '\n' >"$out/none.lua"

# Pixels within 40 of the selection colour in every channel.
selection_pixels() {
  "$python" "$reader" png "$1" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
n = 2 * int(ch)
want = (25, 153, 255)
count = 0
for i in range(0, len(px), n):
    rgb = [int(px[i + 2 * k:i + 2 * k + 2], 16) for k in range(3)]
    if all(abs(a - b) <= 40 for a, b in zip(rgb, want)):
        count += 1
print(count)'
}

# The snapshot $1 shows the world (many colours) and, with "select" as $2,
# the selection box.
shows() {
  "$vntui" snapshot --title Vantor "$1" && colours=$("$python" "$reader" png "$1" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
n = 2 * int(ch)
print(len({px[i:i + n] for i in range(0, len(px), n)}))') && [ "$colours" -gt 16 ] &&
    { [ "$2" != select ] || [ "$(selection_pixels "$1")" -gt 200 ]; }
}

for case in select none; do
  rm -f "$out/$case.png"
  # The game runs until the snapshot shows what is checked and SIGTERM ends
  # it (as if its time had passed); its seconds are a bound only a hang
  # reaches.
  "$host" "$place" --script "$out/$case.lua" --window 320x240 --seconds 600 --diagnostics \
    >"$out/$case-out.txt" 2>"$out/$case-err.txt" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  . "$(dirname "$0")/../await-window.sh"
  await_window "$out/$case-list.txt"
  await_until 480 shows "$out/$case.png" "$case" || true
  kill -TERM $pid
  wait $pid
  trap - EXIT
  count=$(selection_pixels "$out/$case.png")
  echo "$case: $count pixels in the selection colour"
  if [ "$case" = select ]; then
    [ "$count" -gt 200 ]
  else
    [ "$count" -eq 0 ]
  fi
done
echo "vnthost --window: the selection is drawn"
