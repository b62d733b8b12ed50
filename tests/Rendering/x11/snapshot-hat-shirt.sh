#!/bin/sh
# A character wearing a hat (a file mesh with a green picture on its
# handle) and a shirt graphic (a blue picture on the torso's decal), drawn
# by both back ends: green above the head, blue on the torso's front, the
# head's own colour between. The hat's mesh and the pictures come from the
# content cache, as downloaded content does.
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
probe=$1
fixtures=$2
out=$3
mkdir -p "$out"
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
mkdir -p "$cache/Vantor/Cache"
cp "$fixtures"/cache/* "$cache/Vantor/Cache/"
fail() {
  echo "snapshot-hat-shirt: $1"
  exit 1
}
# The shipped fixture is its generator's output.
"$python" "$fixtures/make-hat-shirt.py" "$cache/made"
for f in hat_shirt.vntl cache/0123456789abcdef0123456789abc001 cache/0123456789abcdef0123456789abc002 \
  cache/0123456789abcdef0123456789abc003; do
  cmp -s "$fixtures/$f" "$cache/made/$f" || fail "$f is not what make-hat-shirt.py writes"
done
rgb() { printf '%s\n' "$1" | sed -n "s/^probe $2 = //p"; }
for backend in gl scenegraph; do
  result=$(XDG_CACHE_HOME=$cache "$probe" snapshot --backend $backend --place "$fixtures/hat_shirt.vntl" \
    --size 320x240 --frames 3 --probe 160,90 --probe 160,150 --probe 150,108 --out "$out/hat_shirt_$backend.png")
  printf '%s:\n%s\n' "$backend" "$result"
  set -- $(rgb "$result" 160,90)
  [ "$2" -gt 80 ] && [ "$2" -gt $(($1 * 2)) ] && [ "$2" -gt $(($3 * 2)) ] || fail "$backend: no hat above the head: $*"
  set -- $(rgb "$result" 160,150)
  [ "$3" -gt 80 ] && [ "$3" -gt $(($1 * 2)) ] && [ "$3" -gt $(($2 * 2)) ] || fail "$backend: no graphic on the torso: $*"
  set -- $(rgb "$result" 150,108)
  [ "$1" -gt 80 ] && [ "$1" -gt $(($3 * 2)) ] || fail "$backend: the head is not its yellow: $*"
done
echo "snapshot-hat-shirt: the hat and the shirt graphic are drawn by both back ends"
