#!/bin/sh
# The generated content is what its generators write, every cursor that the
# code names has its image, and so has every effect texture of the scene graph.
#     generated.sh ROOT
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
. "$(dirname "$0")/content-run.sh"

mkdir "$work/fonts" "$work/textures"
"$python" "$root/tools/content/make-projectiles.py" "$work/fonts"
"$python" "$root/tools/content/make-tool-cursors.py" "$work/textures"
"$python" "$root/tools/content/make-surface-textures.py" "$work/textures"
"$python" "$root/tools/content/make-effect-textures.py" "$work/textures"
compare_with_shipped "$work" "$root/content" "$work"/fonts/* "$work"/textures/*

names=$(grep -rhoE '"[A-Za-z]+Cursor[A-Za-z]*"' "$root/world" "$root/editing" "$root/characters" | tr -d '"' | sort -u)
[ -n "$names" ] || { echo "no cursor names found"; exit 1; }
for name in $names; do
    expect_file "$root/content/textures/$name.png" "no image for the cursor $name"
done

textures=$(grep -rhoE '"textures/[A-Za-z]+\.png"' "$root/Rendering/scenegraph" | tr -d '"' | sort -u)
[ -n "$textures" ] || { echo "no effect textures found"; exit 1; }
for name in $textures; do
    expect_file "$root/content/$name" "no image for the effect texture $name"
done

[ "$failures" -eq 0 ] || exit 1
echo "content matches its generators; $(echo "$names" | wc -l) cursor names and the effect textures have images"
