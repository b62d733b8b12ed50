#!/bin/sh
# vntprobe edit drags the brick of the brick-on-plate place 40 pixels and
# undoes the drag: one "PartDragTool" waypoint, and the brick's CFrame is
# bit for bit what it was before the drag. Without the undo the brick has
# moved. The committed fixture is what its generator writes.
#     run.sh VNTPROBE FIXTURE GENERATOR
set -eu
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
probe=$1
fixture=$2
generator=$3
export ALSOFT_DRIVERS=null

before=$("$probe" edit "$fixture" --mouse '' --print Brick.CFrame | grep '^Brick.CFrame = ')
undone=$("$probe" edit "$fixture" --mouse 'down@Brick; move +40,0; up' --waypoints --undo --print Brick.CFrame)
moved=$("$probe" edit "$fixture" --mouse 'down@Brick; move +40,0; up' --print Brick.CFrame | grep '^Brick.CFrame = ')

expected=$(printf 'selection Brick\nwaypoint PartDragTool\n%s' "$before")
if [ "$undone" != "$expected" ]; then
    printf 'after the undo:\n%s\nexpected:\n%s\n' "$undone" "$expected"
    exit 1
fi
if [ "$moved" = "$before" ]; then
    echo "the drag did not move the brick: $moved"
    exit 1
fi

regenerated=$(mktemp)
trap 'rm -f "$regenerated"' EXIT
"$python" "$generator" "$regenerated"
if ! cmp -s "$regenerated" "$fixture"; then
    echo "the fixture differs from what $generator writes"
    exit 1
fi
echo "drag undone bit for bit: $before"
