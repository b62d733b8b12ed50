#!/bin/sh
# vntprobe gl-caps under Xvfb: the software renderer, a driver version equal
# to the last word of the GL version, no driver bugs, and the same facts in
# the log file.
set -eu
probe=$1
out=$2
mkdir -p "$out"
"$probe" gl-caps --log "$out/gl-caps.log" > "$out/gl-caps.txt"
cat "$out/gl-caps.txt"
grep -q '^renderer: llvmpipe' "$out/gl-caps.txt"
version=$(sed -n 's/^version: //p' "$out/gl-caps.txt")
driver=$(sed -n 's/^driver version: //p' "$out/gl-caps.txt")
[ "$driver" = "${version##* }" ] || { echo "driver version '$driver' is not the last word of '$version'"; exit 1; }
grep -q '^video memory: [0-9]* (' "$out/gl-caps.txt"
grep -q '^bugs 0 0 0 0$' "$out/gl-caps.txt"
grep -q 'renderer: llvmpipe' "$out/gl-caps.log"
