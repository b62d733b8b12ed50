#!/bin/sh
# The HUD's shipped phrases, word list and images are what their generator
# writes.
#     hud-assets.sh ROOT
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
. "$(dirname "$0")/content-run.sh"

"$python" "$root/tools/content/make-hud-assets.py" "$work"
compare_with_shipped "$work" "$root/content" "$work"/fonts/* "$work"/textures/*

[ "$failures" -eq 0 ] || exit 1
echo "the HUD's files match their generator"
