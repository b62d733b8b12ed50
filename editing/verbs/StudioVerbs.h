// The verbs of one studio document: every studio verb of its data model,
// each entered in the data model's container while the set lives, in a
// fixed order (the order the shell lists them in). Beside it, the camera
// verbs of the document's workspace. Both are built in one step and taken
// apart in reverse order; a verb that fails to build takes the ones built
// before it with it.
#pragma once

#include "editing/tools/ArrowTool.h"
#include "editing/tools/AxisMoveTool.h"
#include "editing/tools/ModelTools.h"
#include "editing/tools/NullTool.h"
#include "editing/tools/PartTools.h"
#include "editing/tools/PlayTools.h"
#include "editing/tools/ResizeTool.h"
#include "editing/tools/ShootTools.h"
#include "editing/tools/StrikeTools.h"
#include "editing/tools/SurfaceTools.h"
#include "editing/verbs/BoolPropertyVerb.h"
#include "editing/verbs/CameraBindingVerbs.h"
#include "editing/verbs/CameraCommands.h"
#include "editing/verbs/ControllerCommands.h"
#include "editing/verbs/DeleteVerbs.h"
#include "editing/verbs/DuplicateSelectionVerb.h"
#include "editing/verbs/GameCommands.h"
#include "editing/verbs/GroupVerbs.h"
#include "editing/verbs/JoinCommand.h"
#include "editing/verbs/MoveSelectionVerbs.h"
#include "editing/verbs/RunCommands.h"
#include "editing/verbs/SelectVerbs.h"
#include "editing/verbs/SurfaceSelectionVerbs.h"
#include "editing/verbs/ToolVerb.h"

#include <vector>

namespace VNT {

class StudioVerbs {
public:
    explicit StudioVerbs(DataModel* dataModel);
    StudioVerbs(const StudioVerbs&) = delete;
    StudioVerbs& operator=(const StudioVerbs&) = delete;

    // Every member, in the order of construction (the order the shell
    // lists them in).
    std::vector<Verb*> all();
    // The tool verbs alone: the last members, in the same order.
    std::vector<Verb*> tools();

    PlayDeleteSelectionVerb playDelete;
    DeleteSelectionVerb deleteSelection;
    SelectAllCommand selectAll;
    GroupSelectionVerb group;
    UngroupSelectionVerb ungroup;
    WeldSelectionVerb weld;
    SnapSelectionVerb snap;
    DuplicateSelectionVerb duplicate;
    AttachCameraCommand attachCamera;
    TrackCameraCommand trackCamera;
    FollowCameraCommand followCamera;
    WatchCameraCommand watchCamera;
    AnchorVerb anchor;
    TranslucentVerb translucent;
    CanCollideVerb canCollide;
    CanNotSelectCommand canNotSelect;
    AllCanSelectCommand allCanSelect;
    MoveUpPlateVerb moveUpPlate;
    MoveUpBrickVerb moveUpBrick;
    MoveDownSelectionVerb moveDown;
    RotateSelectionVerb rotate;
    TiltSelectionVerb tilt;
    PrimaryControllerCommand controller1;
    SecondaryControllerCommand controller2;
    ClearStarterpack clearStarterpack;
    ClearBackpack clearBackpack;
    RunCommand run;
    StopCommand stop;
    ResetCommand reset;
    FirstPersonCommand firstPerson;
    StatsCommand stats;
    ForceAssertionCommand forceAssertion;
    EngineStatsCommand engineStats;
    JoinCommand join;

    TToolVerb<ArrowTool> arrowTool;
    TToolVerb<ResizeTool> resizeTool;
    TToolVerb<AxisMoveTool> axisMoveTool;
    TToolVerb<FlatTool> flatTool;
    TToolVerb<GlueTool> glueTool;
    TToolVerb<WeldTool> weldTool;
    TToolVerb<StudsTool> studsTool;
    TToolVerb<InletTool> inletTool;
    TToolVerb<HingeTool> hingeTool;
    TToolVerb<RightMotorTool> rightMotorTool;
    TToolVerb<LeftMotorTool> leftMotorTool;
    TToolVerb<OscillateMotorTool> oscillateMotorTool;
    TToolVerb<ModelSetFrontTool> modelSetFrontTool;
    TToolVerb<ModelSetPrimaryPartTool> modelSetPrimaryPartTool;
    TToolVerb<AnchorTool> anchorTool;
    TToolVerb<LockTool> lockTool;
    TToolVerb<FillTool> fillTool;
    TToolVerb<DropperTool> dropperTool;
    TToolVerb<NullTool> nullTool;
    TToolVerb<GameTool> gameTool;
    TToolVerb<GrabTool> grabTool;
    TToolVerb<CloneTool> cloneTool;
    TToolVerb<HammerTool> hammerTool;
    TToolVerb<SlingshotTool> slingshotTool;
    TToolVerb<RocketTool> rocketTool;
    TToolVerb<LaserTool> laserTool;
};

// The camera verbs of a document's workspace, in the workspace's container.
class StudioCameraVerbs {
public:
    explicit StudioCameraVerbs(Workspace* workspace);
    StudioCameraVerbs(const StudioCameraVerbs&) = delete;
    StudioCameraVerbs& operator=(const StudioCameraVerbs&) = delete;

    // Every member, in the order of construction.
    std::vector<Verb*> all();

    FixedCameraCommand fixed;
    CameraPanLeftCommand panLeft;
    CameraPanRightCommand panRight;
    CameraTiltUpCommand tiltUp;
    CameraTiltDownCommand tiltDown;
    CameraZoomInCommand zoomIn;
    CameraZoomOutCommand zoomOut;
    CameraCenterCommand center;
    CameraZoomExtentsCommand zoomExtents;
    CameraModelViewCommand modelView;
};

}  // namespace VNT
