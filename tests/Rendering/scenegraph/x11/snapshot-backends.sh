#!/bin/sh
# The baseplate and red brick drawn by the scene-graph view and by the
# OpenGL view agree within 0.15 a channel on the brick, the plate and the
# sky; the scene graph's log shows the shared vertex buffer being made; with
# the brick selected its selection box is drawn by the scene-graph adorn;
# a message in the world is drawn by the 2D pass of both: a grey veil over
# the whole picture and its white text.
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
probe=$1
place=$2
out=$3
reader=$4
mkdir -p "$out"
rm -f "$out/sg.png" "$out/gl.png" "$out/sg.log"
probes="--probe 160,120 --probe 160,2 --probe 10,230"
sg=$("$probe" snapshot --backend scenegraph --log "$out/sg.log" --place "$place" --size 320x240 --frames 2 $probes \
  --stats --out "$out/sg.png")
gl=$("$probe" snapshot --backend gl --place "$place" --size 320x240 --frames 2 $probes --stats --out "$out/gl.png")
printf 'scenegraph:\n%s\ngl:\n%s\n' "$sg" "$gl"
fail() {
  echo "snapshot backends: $1"
  exit 1
}
[ -s "$out/sg.png" ] || fail "no scene-graph picture written"
# Both back ends count the triangles they drew: the plate, the brick and
# the sky box are a box each at least; of them the plate and the brick are
# the world's base pass, and without shadows nothing is in the others.
count() { printf '%s\n' "$1" | sed -n "s/^$2=//p"; }
for stats in "$sg" "$gl"; do
  tris=$(count "$stats" Triangles)
  [ -n "$tris" ] && [ "$tris" -ge 36 ] || fail "triangle count '$tris' is below three boxes"
  base=$(count "$stats" "Base Pass Triangles")
  [ -n "$base" ] && [ "$base" -ge 24 ] && [ "$base" -lt "$tris" ] || fail "base pass '$base' of $tris"
  [ "$(count "$stats" "Shadow Volume Triangles")" = 0 ] || fail "shadow volumes drawn without shadows"
  [ "$(count "$stats" "Light Pass Triangles")" = 0 ] || fail "light passes drawn without shadows"
done
# With shadows the scene graph draws the shadowed light's pass as well (the
# shared vertex buffer's sub-entities cast no volumes yet; the engine test
# counts volumes with separate sub-meshes), inside the frame's total.
shadowed=$("$probe" snapshot --backend scenegraph --shadows --log "$out/sg-shadows.log" --place "$place" \
  --size 320x240 --frames 2 --stats --out "$out/sg-shadows.png")
printf 'shadows:\n%s\n' "$shadowed"
[ "$(count "$shadowed" "Light Pass Triangles")" -gt 0 ] || fail "no shadowed light pass counted"
[ $(($(count "$shadowed" "Base Pass Triangles") + $(count "$shadowed" "Shadow Volume Triangles") + \
  $(count "$shadowed" "Light Pass Triangles"))) -lt "$(count "$shadowed" Triangles)" ] || fail "passes exceed the total"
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
# The same place with a message "Hello" in the workspace.
message=$(dirname "$place")/plate_brick_message.vntl
white() {
  "$python" "$reader" png "$1" | "$python" -c '
import sys
w, h, ch, px = sys.stdin.read().split()
n = 2 * int(ch)
count = 0
for i in range(0, len(px), n):
    if all(int(px[i + 2 * c:i + 2 * c + 2], 16) > 220 for c in range(3)):
        count += 1
print(count)'
}
[ "$(white "$out/sg.png")" -eq 0 ] || fail "the plain scene-graph picture has white pixels"
for backend in scenegraph gl; do
  veiled=$("$probe" snapshot --backend $backend --log "$out/sg-message.log" --place "$message" --size 320x240 \
    --frames 2 $probes --probe 160,2 --out "$out/$backend-message.png")
  set -- $(rgb "$veiled" 160,2) $(rgb "$sg" 160,2)
  [ $# -eq 6 ] || fail "$backend: sky probe missing"
  [ "$1" -le $(($4 - 12)) ] && [ "$3" -le $(($6 - 12)) ] || fail "$backend: no veil over the sky: $1 $2 $3 against $4 $5 $6"
  text=$(white "$out/$backend-message.png")
  echo "$backend: $text white text pixels"
  [ "$text" -gt 20 ] || fail "$backend: the message's text is not drawn"
done
echo "snapshot backends: brick, plate and sky agree, the selection box and the 2D pass show"
