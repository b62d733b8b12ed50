#!/bin/sh
# renderbench on a small generated place: both lines printed, and the view
# draws far fewer meshes than there are bricks once aggregation has run.
set -eu
result=$("$1" --bricks 2000 --frames 2)
printf '%s\n' "$result"
printf '%s\n' "$result" | grep -q '^renderbench floor ms_per_frame=[0-9.]* draw_calls=1 triangles=24000$' \
  || { echo "renderbench: no floor line"; exit 1; }
calls=$(printf '%s\n' "$result" | sed -n 's/^renderbench view ms_per_frame=[0-9.]* draw_calls=\([0-9]*\) triangles=[0-9]*$/\1/p')
[ -n "$calls" ] || { echo "renderbench: no view line"; exit 1; }
[ "$calls" -lt 200 ] || { echo "renderbench: $calls draw calls for 2000 bricks"; exit 1; }
echo "renderbench: $calls draw calls"
