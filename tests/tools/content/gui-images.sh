#!/bin/sh
# The GUI's shipped images are what their generator writes, and every tool
# type of a hopper bin has its icon.
#     gui-images.sh ROOT
set -eu
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

python3 "$root/tools/content/make-gui-images.py" "$work"
for made in "$work"/*; do
    shipped="$root/content/textures/${made#"$work"/}"
    if ! cmp -s "$made" "$shipped"; then
        echo "$shipped differs from what its generator writes"
        failures=$((failures + 1))
    fi
done

types=$(grep -oE 'addPair\(HopperBin::[A-Za-z]+, "[A-Za-z]+"\)' "$root/characters/backpack/HopperBin.cpp" |
        sed -E 's/.*"([A-Za-z]+)".*/\1/' | grep -v '^Script$')
[ -n "$types" ] || { echo "no bin types found"; exit 1; }
for name in $types; do
    if [ ! -f "$root/content/textures/$name.png" ]; then
        echo "no icon for the bin type $name"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "the GUI's images match their generator; $(echo "$types" | wc -l) bin types have icons"
