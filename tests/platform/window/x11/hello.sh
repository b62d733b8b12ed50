#!/bin/sh
# vntprobe's hello scene on the X display: xwininfo lists exactly one
# 400x300 top-level "Hello" while it shows, and the picture read back from
# the server equals the headless one pixel for pixel.
set -eu
probe=$1
out=$2
"$probe" ui hello --png "$out/hello-headless.png" >/dev/null
rm -f "$out/hello-x11.png"
"$probe" ui hello --x11 --seconds 2 --png "$out/hello-x11.png" >/dev/null &
pid=$!
tries=0
until [ -f "$out/hello-x11.png" ] || [ $tries -ge 6000 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
tree=$(xwininfo -root -tree)
wait $pid
count=$(printf '%s\n' "$tree" | grep -c '"Hello": ()  400x300+' || true)
if [ "$count" -ne 1 ]; then
  echo "expected one 400x300 top-level \"Hello\", found $count:"
  printf '%s\n' "$tree"
  exit 1
fi
cmp "$out/hello-headless.png" "$out/hello-x11.png"
echo "hello: one top-level, same pixels"
