#!/bin/sh
# The baseplate and red brick drawn by the scene-graph view and by the
# OpenGL view agree within 0.15 a channel on the brick, the plate and the
# sky; the scene graph's log shows the shared vertex buffer being made; with
# the brick selected its selection box is drawn by the scene-graph adorn.
set -eu
probe=$1
place=$2
out=$3
mkdir -p "$out"
rm -f "$out/sg.png" "$out/gl.png" "$out/sg.log"
probes="--probe 160,120 --probe 160,2 --probe 10,230"
sg=$("$probe" snapshot --backend scenegraph --log "$out/sg.log" --place "$place" --size 320x240 --frames 2 $probes \
  --out "$out/sg.png")
gl=$("$probe" snapshot --backend gl --place "$place" --size 320x240 --frames 2 $probes --out "$out/gl.png")
printf 'scenegraph:\n%s\ngl:\n%s\n' "$sg" "$gl"
fail() {
  echo "snapshot backends: $1"
  exit 1
}
[ -s "$out/sg.png" ] || fail "no scene-graph picture written"
grep -q "create mesh=vntvb" "$out/sg.log" || fail "the log has no create mesh=vntvb line"
rgb() { printf '%s\n' "$1" | sed -n "s/^probe $2 = //p"; }
for at in 160,120 160,2 10,230; do
  set -- $(rgb "$sg" $at) $(rgb "$gl" $at)
  [ $# -eq 6 ] || fail "probe $at missing"
  for i in 1 2 3; do
    eval "a=\${$i}; b=\${$((i + 3))}"
    d=$((a - b))
    [ "$d" -lt 0 ] && d=$((-d))
    # 0.15 of 255
    [ "$d" -le 38 ] || fail "probe $at differs: scene graph $1 $2 $3, gl $4 $5 $6"
  done
done
set -- $(rgb "$sg" 160,120)
[ "$1" -gt 100 ] && [ "$1" -gt $(($2 * 2)) ] && [ "$1" -gt $(($3 * 2)) ] || fail "centre is not red: $*"
bars="160,114 160,138 114,125 206,125 160,102"
probes=""
for p in $bars; do probes="$probes --probe $p"; done
selected=$("$probe" snapshot --backend scenegraph --log "$out/sg-select.log" --place "$place" --size 320x240 \
  --frames 2 --select Brick $probes --probe 160,125 --out "$out/sg-select.png")
printf 'selected:\n%s\n' "$selected"
near() { [ "$1" -ge $(($2 - 20)) ] && [ "$1" -le $(($2 + 20)) ]; }
for p in $bars; do
  set -- $(rgb "$selected" "$p")
  near "$1" 26 && near "$2" 153 && near "$3" 255 || fail "$p is not on a selection bar: $*"
done
set -- $(rgb "$selected" 160,125)
[ "$1" -gt 100 ] && [ "$1" -gt $(($2 * 2)) ] || fail "the selected brick is not red inside its box: $*"
echo "snapshot backends: brick, plate and sky agree, and the selection box shows"
