#!/bin/sh
# The baseplate and the red brick with the sun's stencil shadows: the brick's
# lit top and the plate away from the shadow read as they do without
# shadows (within 8 of 255 per channel: no streaks of an unbalanced stencil
# count), and the shadow beside the brick reads darker.
set -eu
probe=$1
place=$2
out=$3
mkdir -p "$out"
probes="--probe 160,110 --probe 60,200 --probe 280,200 --probe 40,90 --probe 200,138"
# shellcheck disable=SC2086 # the probes are separate arguments
plain=$("$probe" snapshot --place "$place" --size 320x240 --frames 2 $probes --out "$out/plate_brick_plain.png")
# shellcheck disable=SC2086
shadowed=$("$probe" snapshot --place "$place" --size 320x240 --frames 2 --shadows $probes --stats \
  --out "$out/plate_brick_shadows.png")
printf '%s\n' "$shadowed"
fail() {
  echo "snapshot-shadows: $1"
  exit 1
}
printf '%s\n' "$shadowed" | grep -q '^Shadow Volume Triangles=[1-9]' || fail "no shadow volume was drawn"
rgb() { printf '%s\n' "$1" | sed -n "s/^probe $2 = //p"; }
near() {
  # near R G B R G B: every channel within 8.
  d1=$(($1 - $4)); d2=$(($2 - $5)); d3=$(($3 - $6))
  [ ${d1#-} -le 8 ] && [ ${d2#-} -le 8 ] && [ ${d3#-} -le 8 ]
}
for at in 160,110 60,200 280,200 40,90; do
  # shellcheck disable=SC2046
  near $(rgb "$plain" $at) $(rgb "$shadowed" $at) || fail "$at reads $(rgb "$shadowed" $at), unshadowed $(rgb "$plain" $at)"
done
set -- $(rgb "$plain" 200,138) $(rgb "$shadowed" 200,138)
[ $(($1 + $2 + $3)) -gt $(($4 + $5 + $6 + 30)) ] || fail "the shadow is not darker: $1 $2 $3 against $4 $5 $6"
echo "snapshot-shadows: lit faces unchanged, the shadow darker"
