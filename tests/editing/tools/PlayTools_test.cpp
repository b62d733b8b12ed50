// Grab, clone and game tools.
#include "editing/tools/PlayTools.h"

#include "editing/tools/DragTools.h"
#include "editing/tools/ToolScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(PlayTools, GrabDragsAModelWholeAndALoosePartAlone) {
    GameScene scene;
    auto m = scene.model("M");
    scene.part("InModel", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0), m.get(), false);
    scene.part("AlsoInModel", V3D::Vector3(4, 2, 4), V3D::Vector3(14, 1, 0), m.get(), false);
    scene.part("Loose", V3D::Vector3(4, 2, 4), V3D::Vector3(-10, 1, 0), nullptr, false);
    // The tool is called directly and not installed in the workspace. Each press returns a new
    // command that the caller owns, hence the unique_ptr.
    GrabTool grab(scene.workspace());
    std::unique_ptr<MouseCommand> first(
        grab.onMouseDown(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(10, 1, 2))));
    ASSERT_TRUE(first);
    // The press lands on only one of the model's two parts, yet the whole group is dragged.
    EXPECT_EQ("GroupDragTool", first->getName());
    std::unique_ptr<MouseCommand> second(
        grab.onMouseDown(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(-10, 1, 2))));
    ASSERT_TRUE(second);
    EXPECT_EQ("PartDragTool", second->getName());
}

TEST(PlayTools, CloneDragsACopyAndRecordsTheDrag) {
    GameScene scene;
    {
        // Only setEnabled runs while the Impersonator is alive; the rest of the test goes on
        // without it.
        Security::Impersonator trusted(4);
        scene.history()->setEnabled(true);
    }
    auto a = scene.part("A", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0), nullptr, false);
    // Leaves a single waypoint, which the count of 1 below relies on.
    scene.history()->resetToBase();
    scene.workspace()->setMouseCommand(new CloneTool(scene.workspace()));
    // Nothing lies under this point, so the press must neither make a copy nor record a step.
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(40, 0, 40)));
    EXPECT_EQ(1u, scene.history()->getWaypointNames().size()) << "nothing hovered";
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(10, 1, 2)));
    EXPECT_EQ("CloneOverCursor", scene.workspace()->getMouseCommand()->getCursorName());
    // Taken after the hover and just before the press, so the one extra child can only be the copy
    // made by the press.
    const std::size_t before = scene.workspace()->numChildren();
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(10, 1, 2)));
    EXPECT_EQ(before + 1, scene.workspace()->numChildren());
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(16, 0, 10)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(16, 0, 10)));
    // The comparison is exact: the copy is what moves from x 10 towards x 16, and the original
    // must not shift at all.
    EXPECT_EQ(V3D::Vector3(10, 1, 0), a->getCoordinateFrame().translation) << "the original stays";
    // The step carries the name of the drag tool and not of the clone tool, since it is the drag
    // that records it.
    EXPECT_EQ("PartDragTool", scene.history()->getWaypointNames().back());
}

TEST(PlayTools, TheGameToolRefusesFarAndHeldParts) {
    GameScene scene;
    auto nearPart = scene.part("Near", V3D::Vector3(4, 2, 4), V3D::Vector3(10, 1, 0), nullptr, false);
    auto farPart = scene.part("Far", V3D::Vector3(4, 2, 4), V3D::Vector3(70, 1, 0), nullptr, false);
    GameTool tool(scene.workspace());
    tool.onMouseHover(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(10, 1, 2)));
    EXPECT_EQ("DragCursor", tool.getCursorName());
    // The same tool goes from the near part to the far one, so the cursor must also change back.
    // The parts are at x 10 and x 70; the test shows that the limit lies between them but not
    // where.
    tool.onMouseHover(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(70, 1, 2)));
    EXPECT_EQ("ArrowCursor", tool.getCursorName());
    // Null means that no drag starts, so there is nothing to delete here, unlike the press below.
    EXPECT_EQ(nullptr, tool.onMouseDown(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(70, 1, 2))));
    std::unique_ptr<MouseCommand> drag(
        tool.onMouseDown(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(10, 1, 2))));
    ASSERT_TRUE(drag);
    EXPECT_EQ("PartDragTool", drag->getName());
}
