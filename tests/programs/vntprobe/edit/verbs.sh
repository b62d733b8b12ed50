#!/bin/sh
# vntprobe edit runs the studio's verbs and tools of a document by name:
# the listing of a new document, group and ungroup with their undo steps,
# a disabled verb that is not run, tool verbs ticked one at a time, a
# surface tool's click, and clear errors for unknown names.
#     verbs.sh VNTPROBE PLACE          (PLACE holds the parts First and Second)
set -eu
probe=$1
place=$2
export ALSOFT_DRIVERS=null
failures=0

expect() {  # expect WHAT ACTUAL EXPECTED
    if [ "$2" != "$3" ]; then
        printf '%s:\n%s\nexpected:\n%s\n\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

listing=$("$probe" edit --new-document --list-verbs)
expect "the verbs of a new document" "$listing" "$(cat <<'NAMES'
PlayDelete
Delete
SelectAll
Group
UnGroup
WeldSelection
SnapSelection
Duplicate
AttachCamera
TrackCamera
FollowCamera
WatchCamera
AnchorVerb
TranslucentVerb
CanCollideVerb
CanNotSelect
AllCanSelect
SelectionUpPlate
SelectionUpBrick
SelectionDown
SelectionRotate
SelectionTilt
Controller1
Controller2
ClearStarterpack
ClearBackpack
Run
Stop
Reset
FirstPersonIndicator
Stats
ForceAssertion
EngineStats
JoinCommand
ArrowTool
ResizeTool
AxisMoveTool
FlatTool
GlueTool
WeldTool
StudsTool
InletTool
HingeTool
RightMotorTool
LeftMotorTool
OscillateMotorTool
ModelSetFrontTool
ModelSetPrimaryPartTool
AnchorTool
LockTool
FillTool
DropperTool
NullToolTool
GameToolTool
GrabTool
CloneTool
HammerTool
SlingshotTool
RocketTool
LaserTool
FixedCamera
CameraPanLeft
CameraPanRight
CameraTiltUp
CameraTiltDown
CameraZoomIn
CameraZoomOut
CameraCenter
CameraZoomExtents
CameraModelView
NAMES
)"

expect "group and ungroup" "$("$probe" edit "$place" --select First,Second --verb Group --verb UnGroup --waypoints)" \
    "$(printf 'selection First,Second\nwaypoint Group\nwaypoint UnGroup')"

# One instance: Group is not offered and not run; nothing is recorded.
expect "group of one" \
    "$("$probe" edit "$place" --select First --verb Group --waypoints --state | grep -E '^(verb|selection|document|waypoint|state Group )')" \
    "$(printf 'verb Group disabled\nselection First\ndocument unchanged\nstate Group disabled')"

# Two: the new model is the only selection and holds both, and the
# document changed.
expect "group of two" \
    "$("$probe" edit "$place" --select First,Second --verb Group --state --print First.Parent --print Second.Parent |
       grep -E '^(selection|document|state (Group|UnGroup) |First|Second)')" \
    "$(printf 'selection Instance\ndocument changed\nstate Group disabled\nstate UnGroup enabled\nFirst.Parent = Instance\nSecond.Parent = Instance')"

expect "delete with nothing selected" "$("$probe" edit --new-document --verb Delete --state | grep -E '^(verb|document)')" \
    "$(printf 'verb Delete disabled\ndocument unchanged')"

# Tool verbs: one ticked at a time, named after the verb or the tool.
expect "tools ticked" "$("$probe" edit "$place" --tool WeldTool --tool Glue --state | grep ' ticked$')" \
    "$(printf 'state GlueTool enabled ticked\nstate FixedCamera enabled ticked')"
expect "the glue tool on a part" "$("$probe" edit "$place" --tool GlueTool --mouse 'down@First; up' --waypoints)" \
    "$(printf 'selection \nwaypoint GlueTool')"

for bad in "--verb NoSuchVerb" "--tool Delete" "--new-document"; do
    # shellcheck disable=SC2086
    if "$probe" edit "$place" $bad >/dev/null 2>&1; then
        echo "'edit PLACE $bad' succeeded"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "verbs listed, run, ticked and refused as expected"
