/*
 * Plays whole drags, from press through moves and keys to release, and checks where the parts end
 * up, which tool is current and what the history recorded. A single part goes to PartDragTool and
 * a model of several parts to GroupDragTool; most tests get there by sending a press to the arrow.
 * A drag begins only once the pointer passes a small threshold, and a finished one leaves a single
 * waypoint named after its tool. Pixels are taken from world points with pixelOf, so the expected
 * positions can be worked out from the scene.
 */
#include "editing/tools/DragTools.h"

#include "editing/Grid.h"
#include "editing/tools/ToolScene.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace VNT {
namespace {

using V3D::Vector3;

// A brick on a plate, with the studio's arrow and a recording history.
struct DragScene : test::ToolScene {
    DragScene() : test::ToolScene(Vector3(0, 20, 24), Vector3(0, 0, 0)) {
        plate = part("Plate", Vector3(16, 1.2f, 16), Vector3(0, 0.6f, 0));
        // Locked so that a press cannot pick the plate up; the parts can still rest on it.
        plate->setLocked(true);
        // Rests on the plate: the plate's top is at 1.2, and half the brick's height on top of
        // that gives 1.8.
        brick = part("Brick", Vector3(2, 1.2f, 4), Vector3(0, 1.8f, 0), nullptr, false);
        workspace()->resetMouseCommand();
        enableHistory();
        // Counted last, when the scene is complete, so that newWaypoints leaves out whatever the
        // history held by then.
        before = history()->getWaypointNames().size();
    }
    // Returns the names after the first "before" ones, which relies on the history still holding
    // at least that many.
    std::vector<std::string> newWaypoints() const {
        const std::vector<std::string> names = history()->getWaypointNames();
        return std::vector<std::string>(names.begin() + static_cast<long>(before), names.end());
    }
    std::string tool() const { return workspace()->getMouseCommand()->getName(); }

    std::shared_ptr<PartInstance> plate;
    std::shared_ptr<PartInstance> brick;
    std::size_t before = 0;
};

TEST(DragTools, APressAndReleaseWithinFourPixelsSelectsAndRecordsNothing) {
    DragScene scene;
    // Made by hand, not by the arrow, to keep a pointer for asking isDragging. The command that
    // onMouseDown returns is the one that becomes current.
    auto* tool = new PartDragTool(scene.brick, scene.brick->getPosition(), scene.workspace(), scene.brick);
    int x, y;
    scene.pixelOf(scene.brick->getPosition(), x, y);
    scene.workspace()->setMouseCommand(tool->onMouseDown(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y)));
    const V3D::CoordinateFrame before = scene.brick->getCoordinateFrame();
    // The pointer ends 3 across and 2 down, about 3.6 pixels away and so inside the threshold of
    // four.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x + 3, y + 2));
    // The tool is asked before the release; after it the arrow has taken over and this pointer is
    // not used again.
    EXPECT_FALSE(tool->isDragging());
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, x + 3, y + 2));
    // Compared exactly, because a click must not touch the position at all, not even by rounding.
    EXPECT_EQ(scene.brick->getCoordinateFrame().translation, before.translation);
    ASSERT_EQ(scene.selection()->getItems()->size(), 1u);
    EXPECT_EQ(scene.selection()->front(), scene.brick);
    EXPECT_TRUE(scene.newWaypoints().empty());
    EXPECT_EQ(scene.tool(), "Arrow");
}

TEST(DragTools, ThreeTurnsDuringAPartDragRecordOneWaypoint) {
    DragScene scene;
    int x, y;
    scene.pixelOf(scene.brick->getPosition(), x, y);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y));
    ASSERT_EQ(scene.tool(), "PartDragTool");
    // 40 pixels is well past the threshold, so the drag is running when the keys arrive.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x + 40, y));
    EXPECT_TRUE(scene.brick->getDragging());
    for (int i = 0; i < 3; ++i)
        scene.send(scene.event(UserInputEvent::KEY_DOWN, x + 40, y, 'r'));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, x + 40, y));
    // A quarter turn about y, which takes the x axis to -z. Three of them make 270 degrees, the
    // same as one turn the other way, so a missed or doubled key press gives a different matrix.
    const V3D::Matrix3 turn(0, 0, 1, 0, 1, 0, -1, 0, 0);
    const V3D::Matrix3 expected = turn * turn * turn;
    const V3D::Matrix3 now = scene.brick->getCoordinateFrame().rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(now[r][c], expected[r][c], 1e-5f) << r << c;
    EXPECT_FALSE(scene.brick->getDragging());
    EXPECT_GT(scene.brick->getPosition().x, 0.5f);
    // The slide and the turns must leave the brick resting on the plate at its starting height.
    EXPECT_NEAR(scene.brick->getPosition().y, 1.8f, 1e-4f);
    // The move and the three turns form one undo step, not four.
    EXPECT_EQ(scene.newWaypoints(), std::vector<std::string>{"PartDragTool"});
    EXPECT_EQ(scene.tool(), "Arrow");
}

TEST(DragTools, AModelOfSeveralPartsDragsAsAGroupAndSettles) {
    DragScene scene;
    auto model = scene.model("Tower");
    auto low = scene.part("Low", Vector3(2, 1.2f, 2), Vector3(-5, 1.8f, -4), model.get(), false);
    // High stands on Low: both are 1.2 tall, so their centres are 1.2 apart.
    auto high = scene.part("High", Vector3(2, 1.2f, 2), Vector3(-5, 3.0f, -4), model.get(), false);
    int x, y;
    // The middle of High's top face, 3.0 + 0.6.
    scene.pixelOf(Vector3(-5, 3.6f, -4), x, y);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y));
    ASSERT_EQ(scene.tool(), "GroupDragTool");
    // The first move past the threshold starts the drag from the plate's
    // point under the pointer; the next one moves the group as far as that
    // point moves.
    int sx, sy, tx, ty;
    scene.pixelOf(Vector3(-5, 1.2f, -4), sx, sy);
    scene.pixelOf(Vector3(5, 1.2f, 4), tx, ty);
    // The two points on the plate's top are 10 apart in x and 8 in z, so Low must go from (-5, -4)
    // to (5, 4).
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, sx, sy));
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, tx, ty));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, tx, ty));
    EXPECT_NEAR(low->getPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(low->getPosition().z, 4.0f, 1e-4f);
    // Resting on the plate, within 0.1 of touching it.
    EXPECT_GE(low->getPosition().y, 1.8f - 1e-4f);
    EXPECT_LT(low->getPosition().y, 1.9f + 1e-4f);
    // The height between the two is unchanged, so the group moved as one body.
    EXPECT_NEAR(high->getPosition().y - low->getPosition().y, 1.2f, 1e-4f);
    EXPECT_EQ(scene.newWaypoints(), std::vector<std::string>{"GroupDragTool"});
}

TEST(DragTools, AboveTheHorizonTheGroupStays) {
    DragScene scene;
    // The eye and its target are both at height 3, so the view is level and the upper half of the
    // picture looks above the horizon, where no ground lies under the pointer.
    scene.lookFrom(Vector3(0, 3, 30), Vector3(0, 3, 0));
    auto model = scene.model("Tower");
    auto low = scene.part("Low", Vector3(2, 1.2f, 2), Vector3(0, 1.8f, 4), model.get(), false);
    scene.part("High", Vector3(2, 1.2f, 2), Vector3(0, 3.0f, 4), model.get(), false);
    int x, y;
    scene.pixelOf(Vector3(0, 2.4f, 5), x, y);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y));
    ASSERT_EQ(scene.tool(), "GroupDragTool");
    // Rows 5 and 8 are near the top edge. The moves are far past the threshold, so it is the
    // missing ground point that holds the group, not too short a move.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x + 60, 5));
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x - 60, 8));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, x - 60, 8));
    EXPECT_NEAR(low->getPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(low->getPosition().y, 1.8f, 1e-5f);
    EXPECT_NEAR(low->getPosition().z, 4.0f, 1e-5f);
}

TEST(DragTools, AKeyBeforeTheGroupMovesEndsTheDrag) {
    DragScene scene;
    auto model = scene.model("Tower");
    scene.part("Low", Vector3(2, 1.2f, 2), Vector3(-5, 1.8f, -4), model.get(), false);
    scene.part("High", Vector3(2, 1.2f, 2), Vector3(-5, 3.0f, -4), model.get(), false);
    int x, y;
    scene.pixelOf(Vector3(-5, 3.6f, -4), x, y);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y));
    ASSERT_EQ(scene.tool(), "GroupDragTool");
    // No move was sent after the press, so the group has not started to move, and the key ends the
    // tool instead of turning anything.
    scene.send(scene.event(UserInputEvent::KEY_DOWN, x, y, 'r'));
    EXPECT_EQ(scene.tool(), "Arrow");
}

TEST(DragTools, APartDeletedDuringTheDragEndsItWithoutHarm) {
    DragScene scene;
    int x, y;
    scene.pixelOf(scene.brick->getPosition(), x, y);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y));
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x + 40, y));
    // Takes the brick out of the world in mid-drag. The scene's own pointer keeps the object
    // alive, so the tool faces a part without a parent, not a destroyed one.
    scene.brick->setParent(nullptr);
    // Both a move and a key follow, since either may be the first event to reach the tool after
    // the removal.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x + 60, y));
    scene.send(scene.event(UserInputEvent::KEY_DOWN, x + 60, y, 'r'));
    EXPECT_EQ(scene.tool(), "Arrow");
}

// Three 4 x 1.2 x 2 bricks side by side, as a new place shows them, with the
// middle one dragged by its top onto the top of its right-hand neighbour.
// The pointer starts beside the neighbour, so the first placements hang the
// brick on the neighbour's side face; once the pointer is over the top, the
// brick lies on it.
TEST(DragTools, ABrickDraggedOntoItsNeighbourLiesOnItsTop) {
    struct Case {
        Vector3 eye;
        Vector3 grab;
        Vector3 pointTo;
    };
    const Case cases[] = {
        // The view two zoom steps out, a 40-pixel drag.
        {Vector3(0, 7.81f, 10.62f), Vector3(0.5f, 1.2f, -0.5f), Vector3(4, 1.2f, 0)},
        {Vector3(0, 7.81f, 10.62f), Vector3(0.5f, 1.2f, -0.9f), Vector3(5, 1.2f, -0.5f)},
        // The new place's camera: on top of the neighbour only where the
        // grab point stays six studs from the camera.
        {Vector3(0, 5, 5), Vector3(0.5f, 1.2f, -0.5f), Vector3(5.5f, 1.2f, -0.5f)},
        {Vector3(0, 5, 5), Vector3(0.5f, 1.2f, -0.9f), Vector3(5, 1.2f, -0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye z " << c.eye.z << " to " << c.pointTo.x << "," << c.pointTo.z);
        test::ToolScene scene(c.eye, Vector3(0, 0, -5));
        // Grey is the middle brick and the one dragged. Red covers x 2 to 6 with its top at 1.2,
        // and the aims lie on that top.
        auto grey = scene.part("Grey", Vector3(4, 1.2f, 2), Vector3(0, 0.6f, 0));
        auto red = scene.part("Red", Vector3(4, 1.2f, 2), Vector3(4, 0.6f, 0));
        scene.part("Blue", Vector3(4, 1.2f, 2), Vector3(-4, 0.6f, 0));
        scene.workspace()->resetMouseCommand();
        scene.enableHistory();
        int x, y, toX, toY;
        scene.pixelOf(c.grab, x, y);
        scene.pixelOf(c.pointTo, toX, toY);
        scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, x, y));
        ASSERT_EQ(scene.workspace()->getMouseCommand()->getName(), "PartDragTool");
        // Moves in 20 steps so that the pointer crosses the places in between. Multiplying before
        // dividing keeps the steps even in whole numbers, and step 20 lands exactly on the target.
        for (int i = 1; i <= 20; ++i)
            scene.send(scene.event(UserInputEvent::MOUSE_MOVE, x + (toX - x) * i / 20, y + (toY - y) * i / 20));
        scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, toX, toY));
        const Vector3 at = grey->getPosition();
        // Red's top at 1.2 plus half of Grey's height gives 1.8; a brick still hanging on the side
        // face would be lower.
        EXPECT_NEAR(at.y, 1.8f, 1e-4f);
        // Its footprint on the neighbour's top, on whole studs.
        EXPECT_LT(std::fabs(at.x - 4.0f), 4.0f);
        // Two bricks overlap when their centres are closer than the sum of their half sizes: 2 + 2
        // = 4 in x and 1 + 1 = 2 in z.
        EXPECT_LT(std::fabs(at.z), 2.0f);
        EXPECT_NEAR(at.x, std::round(at.x), 1e-4f);
        EXPECT_NEAR(at.z, std::round(at.z), 1e-4f);
        // The neighbour must not be pushed aside to make room, so its position is compared
        // exactly.
        EXPECT_EQ(red->getPosition(), Vector3(4, 0.6f, 0));
        EXPECT_FALSE(grey->getDragging());
    }
}

}  // namespace
}  // namespace VNT
