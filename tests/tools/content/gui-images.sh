#!/bin/sh
# The GUI's shipped images are what their generator writes, and every tool
# type of a hopper bin has its icon.
#     gui-images.sh ROOT
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
. "$(dirname "$0")/content-run.sh"

"$python" "$root/tools/content/make-gui-images.py" "$work"
compare_with_shipped "$work" "$root/content/textures" "$work"/*

types=$(grep -oE 'addPair\(HopperBin::[A-Za-z]+, "[A-Za-z]+"\)' "$root/characters/backpack/HopperBin.cpp" |
        sed -E 's/.*"([A-Za-z]+)".*/\1/' | grep -v '^Script$')
[ -n "$types" ] || { echo "no bin types found"; exit 1; }
for name in $types; do
    expect_file "$root/content/textures/$name.png" "no icon for the bin type $name"
done

[ "$failures" -eq 0 ] || exit 1
echo "the GUI's images match their generator; $(echo "$types" | wc -l) bin types have icons"
