#!/bin/sh
# vntprobe's colours scene on the X display: the same facts as on the
# headless screen, and the picture read back from the server equal to the
# headless one pixel for pixel.
set -eu
probe=$1
out=$2
"$probe" ui colors --png "$out/colors-headless.png" >"$out/colors-headless.txt"
"$probe" ui colors --x11 --png "$out/colors-x11.png" >"$out/colors-x11.txt"
cmp "$out/colors-headless.txt" "$out/colors-x11.txt"
cmp "$out/colors-headless.png" "$out/colors-x11.png"
echo "colors: same facts, same pixels"
