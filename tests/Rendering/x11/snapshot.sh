#!/bin/sh
# A baseplate and a red brick drawn by the OpenGL view: two chunks, the
# brick lit and red in the middle, sky along the top row, and a PNG written.
set -eu
probe=$1
place=$2
out=$3
rm -f "$out/plate_brick.png"
result=$("$probe" snapshot --place "$place" --size 320x240 --frames 2 --probe 160,120 --probe 160,2 \
  --probe 10,230 --stats --out "$out/plate_brick.png")
printf '%s\n' "$result"
fail() {
  echo "snapshot: $1"
  exit 1
}
printf '%s\n' "$result" | grep -qx 'Total Chunks=2' || fail "expected Total Chunks=2"
# The view's "Aggregation" statistics item: two chunks, none merged.
printf '%s\n' "$result" | grep -qx 'Aggregation=0%, 1' || fail "expected Aggregation=0%, 1"
[ -s "$out/plate_brick.png" ] || fail "no picture written"
# "probe X,Y = R G B" -> "R G B"
rgb() { printf '%s\n' "$result" | sed -n "s/^probe $1 = //p"; }
set -- $(rgb 160,120)
[ "$1" -gt 100 ] && [ "$1" -gt $(($2 * 2)) ] && [ "$1" -gt $(($3 * 2)) ] || fail "centre is not red: $*"
centre="$*"
set -- $(rgb 160,2)
[ "$3" -gt 150 ] && [ "$3" -gt "$1" ] || fail "top row is not sky: $*"
top="$*"
set -- $(rgb 10,230)
[ "$*" != "$centre" ] && [ "$*" != "$top" ] || fail "the picture is one colour"
echo "snapshot: brick, sky and baseplate"
