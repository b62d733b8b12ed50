#!/bin/sh
# A vntprobe scene (colors unless named) on the X display: the same facts
# as on the headless screen, and the picture read back from the server
# equal to the headless one pixel for pixel.
set -eu
probe=$1
out=$2
scene=${3:-colors}
"$probe" ui "$scene" --png "$out/$scene-headless.png" >"$out/$scene-headless.txt"
"$probe" ui "$scene" --x11 --png "$out/$scene-x11.png" >"$out/$scene-x11.txt"
cmp "$out/$scene-headless.txt" "$out/$scene-x11.txt"
cmp "$out/$scene-headless.png" "$out/$scene-x11.png"
echo "$scene: same facts, same pixels"
