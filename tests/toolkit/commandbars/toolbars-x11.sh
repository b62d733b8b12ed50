#!/bin/sh
# vntprobe's tool bars scene on the X display: the same facts as on the
# headless screen, and the picture read back from the server equal to the
# headless one pixel for pixel.
set -eu
probe=$1
out=$2
"$probe" ui toolbars --png "$out/toolbars-headless.png" >"$out/toolbars-headless.txt"
"$probe" ui toolbars --x11 --png "$out/toolbars-x11.png" >"$out/toolbars-x11.txt"
cmp "$out/toolbars-headless.txt" "$out/toolbars-x11.txt"
cmp "$out/toolbars-headless.png" "$out/toolbars-x11.png"
echo "toolbars: same facts, same pixels"
