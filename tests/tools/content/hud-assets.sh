#!/bin/sh
# The HUD's shipped phrases, word list and images are what their generator
# writes.
#     hud-assets.sh ROOT
set -eu
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

python3 "$root/tools/content/make-hud-assets.py" "$work"
for made in "$work"/fonts/* "$work"/textures/*; do
    shipped="$root/content/${made#"$work"/}"
    if ! cmp -s "$made" "$shipped"; then
        echo "$shipped differs from what its generator writes"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "the HUD's files match their generator"
