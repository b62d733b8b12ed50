#!/bin/sh
# The dialog scene on the X display, then a live message box: it is a
# visible top-level window (a pop-up) listed by vntui, and Enter typed
# through vntui answers its default button, No (7).
set -eu
probe=$1
vntui=$2
out=$3
"$probe" ui dialog --x11 --seconds 60 --diagnostics >"$out/dialog-live.txt" 2>"$out/dialog-live-err.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
tries=0
until grep -q '^msgbox-yesno ' "$out/dialog-live.txt" && "$vntui" windows >"$out/dialog-before.txt" 2>/dev/null &&
      grep -q ' "Live question" ' "$out/dialog-before.txt"; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || { echo "the message box never came up"; cat "$out/dialog-live-err.txt"; exit 1; }
  sleep 0.05
done
"$vntui" wait-idle
# WS_POPUP and WS_VISIBLE set, WS_CHILD clear: style 0x9.......
grep -Eq ' "Live question" id=[0-9]+ rect=[-0-9,]+ style=0x9[0-9a-f]{7} ' "$out/dialog-before.txt" || {
  echo "no visible message box among:"
  cat "$out/dialog-before.txt"
  exit 1
}
"$vntui" key return
wait $pid
trap - EXIT
grep -q '^msgbox-live 7$' "$out/dialog-live.txt" || { echo "the box did not answer No:"; cat "$out/dialog-live.txt"; exit 1; }
echo "dialog: the message box is a visible top-level and Enter answers No"
