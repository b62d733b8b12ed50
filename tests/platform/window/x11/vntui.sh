#!/bin/sh
# vntui against vntprobe's hello scene started with --diagnostics: the
# window list names every window with class, id and rect, the snapshot
# equals the --png picture, and alt+f logs the lines the headless run pins.
set -eu
probe=$1
vntui=$2
pinned=$3
out=$4
rm -f "$out/vntui-png.png" "$out/vntui-snap.png"
"$probe" ui hello --x11 --diagnostics --seconds 120 --png "$out/vntui-png.png" >/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
tries=0
until "$vntui" windows >"$out/vntui-windows.txt" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || { echo "the channel never came up"; exit 1; }
  sleep 0.05
done
cat "$out/vntui-windows.txt"
grep -q '^0x[0-9a-f]* HelloFrame "Hello" id=0 rect=40,40,440,340 ' "$out/vntui-windows.txt"
grep -q '^0x[0-9a-f]* HelloLabel "&File" id=0 rect=[0-9,]* .*parent=0x' "$out/vntui-windows.txt"
[ "$(wc -l <"$out/vntui-windows.txt")" -eq 2 ]
# The probe writes its picture once the window is painted, which on a
# loaded machine can come after the channel answers.
tries=0
until [ -s "$out/vntui-png.png" ]; do
  tries=$((tries + 1))
  [ $tries -lt 6000 ] || { echo "the probe never wrote its picture"; exit 1; }
  sleep 0.05
done
"$vntui" snapshot --title Hello "$out/vntui-snap.png"
cmp "$out/vntui-png.png" "$out/vntui-snap.png"
"$vntui" wait-idle
"$vntui" log --clear >/dev/null
"$vntui" key alt+f
"$vntui" wait-idle
"$vntui" log >"$out/vntui-log.txt"
diff "$pinned" "$out/vntui-log.txt"
# Bad calls fail and the program goes on.
! "$vntui" post 0x7777 16 0 0 2>/dev/null
! "$vntui" click -1,-1 2>/dev/null
"$vntui" wait-idle
echo "vntui: windows, snapshot and log as pinned"
