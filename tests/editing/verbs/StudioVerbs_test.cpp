// The verb set of a studio document.
#include "editing/verbs/StudioVerbs.h"

#include "core/Name.h"
#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// The order is part of the test, since the list is compared with the verb set index by index. The
// first 34 names are commands and the last 26, from ArrowTool on, are tools. A verb added to the
// set needs its name at the matching place here, and the counts of 60 and 26 below change with it.
const char* const kNames[] = {"PlayDelete",
                              "Delete",
                              "SelectAll",
                              "Group",
                              "UnGroup",
                              "WeldSelection",
                              "SnapSelection",
                              "Duplicate",
                              "AttachCamera",
                              "TrackCamera",
                              "FollowCamera",
                              "WatchCamera",
                              "AnchorVerb",
                              "TranslucentVerb",
                              "CanCollideVerb",
                              "CanNotSelect",
                              "AllCanSelect",
                              "SelectionUpPlate",
                              "SelectionUpBrick",
                              "SelectionDown",
                              "SelectionRotate",
                              "SelectionTilt",
                              "Controller1",
                              "Controller2",
                              "ClearStarterpack",
                              "ClearBackpack",
                              "Run",
                              "Stop",
                              "Reset",
                              "FirstPersonIndicator",
                              "Stats",
                              "ForceAssertion",
                              "EngineStats",
                              "JoinCommand",
                              "ArrowTool",
                              "ResizeTool",
                              "AxisMoveTool",
                              "FlatTool",
                              "GlueTool",
                              "WeldTool",
                              "StudsTool",
                              "InletTool",
                              "HingeTool",
                              "RightMotorTool",
                              "LeftMotorTool",
                              "OscillateMotorTool",
                              "ModelSetFrontTool",
                              "ModelSetPrimaryPartTool",
                              "AnchorTool",
                              "LockTool",
                              "FillTool",
                              "DropperTool",
                              "NullToolTool",
                              "GameToolTool",
                              "GrabTool",
                              "CloneTool",
                              "HammerTool",
                              "SlingshotTool",
                              "RocketTool",
                              "LaserTool"};

}  // namespace

TEST(StudioVerbs, SixtyVerbsInOrderThenTenCameraVerbs) {
    VerbScene scene;
    // Held by pointer so that the set can be destroyed in the middle of the test while its data
    // model lives on.
    auto verbs = std::make_unique<StudioVerbs>(scene.dataModel.get());
    // Comparing addresses shows that the data model finds the set's own member and not another
    // verb of the same name.
    EXPECT_EQ(&verbs->playDelete, scene.dataModel->getVerb("PlayDelete"));
    std::size_t count = 0;
    for (const char* name : kNames) {
        ++count;
        EXPECT_TRUE(scene.dataModel->getVerb(name)) << name;
    }
    EXPECT_EQ(60u, count);
    EXPECT_EQ(&verbs->laserTool, scene.dataModel->getVerb("LaserTool"));

    // The camera verbs register with the workspace and not with the data model, so they are looked
    // up there.
    StudioCameraVerbs camera(scene.workspace());
    for (const char* name : {"FixedCamera", "CameraPanLeft", "CameraPanRight", "CameraTiltUp", "CameraTiltDown",
                             "CameraZoomIn", "CameraZoomOut", "CameraCenter", "CameraZoomExtents", "CameraModelView"})
        EXPECT_TRUE(scene.workspace()->getVerb(name)) << name;

    // A second scene with its own set shows that names are kept per data model: the same name
    // leads to two different objects.
    VerbScene other;
    StudioVerbs second(other.dataModel.get());
    EXPECT_NE(scene.dataModel->getVerb("Group"), other.dataModel->getVerb("Group")) << "independent sets";

    // Destroying the set must take each name out of its data model, which would otherwise go on
    // handing out pointers to dead verbs. The other scene's set is not affected.
    verbs.reset();
    for (const char* name : kNames)
        EXPECT_FALSE(scene.dataModel->getVerb(name)) << name;
    EXPECT_TRUE(other.dataModel->getVerb("Group"));
}

TEST(StudioVerbs, TheListsFollowTheConstructionOrder) {
    VerbScene scene;
    StudioVerbs verbs(scene.dataModel.get());
    const std::vector<Verb*> all = verbs.all();
    // The sizes must agree before the loop, because it uses the index of one list to read the
    // other.
    ASSERT_EQ(std::size(kNames), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(kNames[i], all[i]->getName().toString()) << i;
        // A matching name is not enough: the listed verb must be the very object that the data
        // model returns for it.
        EXPECT_EQ(all[i], scene.dataModel->getVerb(kNames[i])) << kNames[i];
    }
    const std::vector<Verb*> tools = verbs.tools();
    ASSERT_EQ(26u, tools.size());
    // This form of std::equal takes no end for the second range, so it relies on the size check
    // above. With 60 verbs, the comparison starts at index 34, which is ArrowTool.
    EXPECT_TRUE(std::equal(tools.begin(), tools.end(), all.end() - 26)) << "the tool verbs close the list";

    StudioCameraVerbs camera(scene.workspace());
    // The camera set has its own order, checked in the same way against the workspace's verbs.
    const char* const cameraNames[] = {"FixedCamera",       "CameraPanLeft",  "CameraPanRight", "CameraTiltUp",
                                       "CameraTiltDown",    "CameraZoomIn",   "CameraZoomOut",  "CameraCenter",
                                       "CameraZoomExtents", "CameraModelView"};
    const std::vector<Verb*> cameraVerbs = camera.all();
    ASSERT_EQ(std::size(cameraNames), cameraVerbs.size());
    for (std::size_t i = 0; i < cameraVerbs.size(); ++i)
        EXPECT_EQ(cameraVerbs[i], scene.workspace()->getVerb(cameraNames[i])) << cameraNames[i];
}
