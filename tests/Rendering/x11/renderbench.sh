#!/bin/sh
# renderbench on a small generated place: both lines printed, and the view
# draws far fewer meshes than there are bricks once aggregation has run;
# with --shadows it counts the shadow volumes' triangles, and the
# scene-graph view draws every brick as a sub-entity, its triangles split
# by pass, with the ratios of the three times after it.
set -eu
result=$("$1" --bricks 2000 --frames 2 --backend gl)
printf '%s\n' "$result"
printf '%s\n' "$result" | grep -q '^renderbench floor ms_per_frame=[0-9.]* draw_calls=1 triangles=24000$' \
  || { echo "renderbench: no floor line"; exit 1; }
calls=$(printf '%s\n' "$result" | sed -n 's/^renderbench view ms_per_frame=[0-9.]* draw_calls=\([0-9]*\) triangles=[0-9]* shadow_triangles=0$/\1/p')
[ -n "$calls" ] || { echo "renderbench: no view line"; exit 1; }
[ "$calls" -lt 200 ] || { echo "renderbench: $calls draw calls for 2000 bricks"; exit 1; }
echo "renderbench: $calls draw calls"
printf '%s\n' "$result" | grep -q '^renderbench scenegraph' && { echo "renderbench: --backend gl ran the scene graph"; exit 1; }
# With the sun's stencil shadows the shadow volumes are counted.
result=$("$1" --bricks 200 --frames 1 --shadows)
printf '%s\n' "$result"
printf '%s\n' "$result" | grep -q '^renderbench view .* shadow_triangles=[1-9][0-9]*$' \
  || { echo "renderbench: no shadow triangles with --shadows"; exit 1; }
sg=$(printf '%s\n' "$result" | sed -n 's/^renderbench scenegraph ms_per_frame=[0-9.]* triangles=\([0-9]*\) base_triangles=\([0-9]*\) shadow_triangles=[0-9]* light_triangles=\([0-9]*\) sub_entities=\([0-9]*\)$/\1 \2 \3 \4/p')
[ -n "$sg" ] || { echo "renderbench: no scenegraph line"; exit 1; }
set -- $sg
# Each brick is a box of 12 triangles at least; the shadowed light draws
# its darkening; all inside the frame's total.
[ "$4" -eq 200 ] || { echo "renderbench: $4 sub-entities for 200 bricks"; exit 1; }
[ "$2" -ge 2400 ] && [ "$3" -ge 2 ] && [ $(($2 + $3)) -le "$1" ] \
  || { echo "renderbench: scene-graph passes $2 + $3 of $1"; exit 1; }
printf '%s\n' "$result" | grep -q '^renderbench ratios scenegraph_to_view=[0-9.]* scenegraph_to_floor=[0-9.]* view_to_floor=[0-9.]*$' \
  || { echo "renderbench: no ratios line"; exit 1; }
