#!/bin/sh
# The baseplate and the red brick with the brick selected: its selection
# box shows in the selection colour around it.
set -eu
probe=$1
place=$2
out=$3
mkdir -p "$out"
fail() {
  echo "snapshot: $1"
  exit 1
}
# "probe X,Y = R G B" -> "R G B"
rgb() { printf '%s\n' "$result" | sed -n "s/^probe $1 = //p"; }
# With the brick selected its selection box shows: the bars along the front
# top and bottom edges, the left and right ends and the back top edge are in
# the selection colour (0.1, 0.6, 1.0), which none of them shows without the
# selection; the brick itself stays red inside the box.
bars="160,114 160,138 114,125 206,125 160,102"
probes=""
for p in $bars; do probes="$probes --probe $p"; done
plain=$("$probe" snapshot --place "$place" --size 320x240 --frames 2 $probes --out "$out/plate_brick_plain.png")
result=$("$probe" snapshot --place "$place" --size 320x240 --frames 2 --select Brick $probes --probe 160,125 \
  --out "$out/plate_brick_selected.png")
printf '%s\n' "$result"
near() { [ "$1" -ge $(($2 - 20)) ] && [ "$1" -le $(($2 + 20)) ]; }
selection() { near "$1" 26 && near "$2" 153 && near "$3" 255; }
for p in $bars; do
  set -- $(rgb "$p")
  selection "$@" || fail "$p is not on a selection bar: $*"
  set -- $(printf '%s\n' "$plain" | sed -n "s/^probe $p = //p")
  [ $# -eq 3 ] || fail "no plain probe at $p"
  ! selection "$@" || fail "$p shows the selection colour without a selection: $*"
done
set -- $(rgb 160,125)
[ "$1" -gt 100 ] && [ "$1" -gt $(($2 * 2)) ] || fail "the selected brick is not red inside its box: $*"
"$probe" snapshot --place "$place" --size 320x240 --frames 1 --select Nothing --out "$out/none.png" 2>/dev/null &&
  fail "selecting a missing instance succeeded"
echo "snapshot: the selected brick's selection box"
