#!/bin/sh
# renderbench on a small generated place: both lines printed, and the view
# draws far fewer meshes than there are bricks once aggregation has run;
# with --shadows it counts the shadow volumes' triangles.
set -eu
result=$("$1" --bricks 2000 --frames 2)
printf '%s\n' "$result"
printf '%s\n' "$result" | grep -q '^renderbench floor ms_per_frame=[0-9.]* draw_calls=1 triangles=24000$' \
  || { echo "renderbench: no floor line"; exit 1; }
calls=$(printf '%s\n' "$result" | sed -n 's/^renderbench view ms_per_frame=[0-9.]* draw_calls=\([0-9]*\) triangles=[0-9]* shadow_triangles=0$/\1/p')
[ -n "$calls" ] || { echo "renderbench: no view line"; exit 1; }
[ "$calls" -lt 200 ] || { echo "renderbench: $calls draw calls for 2000 bricks"; exit 1; }
echo "renderbench: $calls draw calls"
# With the sun's stencil shadows the shadow volumes are counted.
result=$("$1" --bricks 200 --frames 1 --shadows)
printf '%s\n' "$result"
printf '%s\n' "$result" | grep -q '^renderbench view .* shadow_triangles=[1-9][0-9]*$' \
  || { echo "renderbench: no shadow triangles with --shadows"; exit 1; }
