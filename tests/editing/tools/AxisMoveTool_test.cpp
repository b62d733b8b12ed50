// Sliding the selection along an axis by its handles.
#include "editing/tools/AxisMoveTool.h"

#include "editing/verbs/VerbScene.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

struct AxisScene : VerbScene {
    AxisScene() {
        block = part("Block", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0), nullptr, false);
        history()->resetToBase();
        // The selection comes before the tool because the handles are placed around it.
        select({block.get()});
        workspace()->setMouseCommand(new AxisMoveTool(workspace()));
    }
    // Goes through the halfway point, so the tool gets two moves between press and release, as in
    // a real drag.
    void drag(const V3D::Vector3& from, const V3D::Vector3& to) {
        send(at(UserInputEvent::LEFT_BUTTON_DOWN, from));
        send(at(UserInputEvent::MOUSE_MOVE, (from + to) * 0.5f));
        send(at(UserInputEvent::MOUSE_MOVE, to));
        send(at(UserInputEvent::LEFT_BUTTON_UP, to));
    }
    V3D::Vector3 position() const { return block->getCoordinateFrame().translation; }
    std::shared_ptr<PartInstance> block;
};

bool onGrid(float v, float step) { return std::fabs(v / step - std::nearbyint(v / step)) < 1e-3f; }

}  // namespace

TEST(AxisMoveTool, RightMovesInWholeStudsAndTopInPlates) {
    AxisScene scene;
    // The Right handle is three studs out from the face at x = 2, hence the press at 5.
    scene.drag(V3D::Vector3(5, 0.6f, 0), V3D::Vector3(8.3f, 0.6f, 0));
    EXPECT_GT(scene.position().x, 2.0f);
    EXPECT_TRUE(onGrid(scene.position().x, 1.0f)) << scene.position().x;
    EXPECT_NEAR(0.0f, scene.position().z, 1e-4f);
    EXPECT_EQ("AxisMove", scene.waypoints().back());

    // The block has moved, so its new x is read to find the Top handle, at 0.6 + 0.6 + 3 = 4.2.
    const float x = scene.position().x;
    scene.drag(V3D::Vector3(x, 4.2f, 0), V3D::Vector3(x, 6.1f, 0));
    EXPECT_GT(scene.position().y, 0.6f + 0.3f);
    // The start height is taken off first, since the steps count from there; 0.6 itself is one and
    // a half plates.
    EXPECT_TRUE(onGrid(scene.position().y - 0.6f, 0.4f)) << scene.position().y;
    EXPECT_NEAR(x, scene.position().x, 1e-4f);
}

TEST(AxisMoveTool, OverlappingHandlesGoToTheEarlierFace) {
    AxisScene scene;
    auto* tool = static_cast<AxisMoveTool*>(scene.workspace()->getMouseCommand());
    V3D::Vector3 handle;
    NormalId face = FaceNone;
    ASSERT_TRUE(tool->hitHandle(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(5, 0.6f, 0)), handle, face));
    EXPECT_EQ(FaceRight, face);
    // From straight above, the Top handle hides the Bottom one: Top is
    // earlier and wins.
    scene.lookFrom(V3D::Vector3(0, 40, 0.001f), V3D::Vector3(0, 0, 0));
    // The middle pixel looks at the origin, straight down the line on which both handles lie.
    ASSERT_TRUE(tool->hitHandle(scene.event(UserInputEvent::MOUSE_MOVE, ToolScene::kWidth / 2, ToolScene::kHeight / 2),
                                handle, face));
    EXPECT_EQ(FaceTop, face);
}

TEST(AxisMoveTool, APressOffTheHandlesActsAsTheArrow) {
    AxisScene scene;
    scene.selection()->clearSelection();
    // The point is on the block's top face, and with nothing selected there is no handle to grab.
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(0, 1.2f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(0, 1.2f, 0)));
    ASSERT_EQ(1u, scene.selection()->getItems()->size());
    EXPECT_EQ(scene.block, scene.selection()->getItems()->front());
}

TEST(AxisMoveTool, HandlesAreOrangeArrowsAroundTheSelectionAndSquaresOnScreen) {
    AxisScene scene;
    MouseCommand* tool = scene.workspace()->getMouseCommand();
    RecordingAdorn adorn;
    tool->render3dAdorn(&adorn);
    tool->render2d(&adorn);
    ASSERT_EQ(6u, adorn.rays.size());
    ASSERT_EQ(6u, adorn.rects.size());
    // The block's extents: centre (0, 0.6, 0), half size (2, 0.6, 2).
    const V3D::Vector3 half(2, 0.6f, 2);
    for (int i = 0; i < 6; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // The faces run -x, -y, -z, +x, +y, +z: index 4 gives sign +1 on axis 4 % 3 = 1, which is
        // Top.
        const float sign = i < 3 ? -1.0f : 1.0f;
        V3D::Vector3 axis;
        axis[i % 3] = sign;
        const RecordingAdorn::Ray& arrow = adorn.rays[k];
        EXPECT_LT((arrow.frame.translation - V3D::Vector3(0, 0.6f, 0)).length(), 1e-4f) << i;
        // The ray is relative to its frame at the block's centre, so for Top it starts at (0, 0.6,
        // 0).
        EXPECT_LT((arrow.ray.origin - axis * half[i % 3]).length(), 1e-4f) << i << ": from the face centre";
        EXPECT_LT((arrow.ray.direction - axis * 3.5f).length(), 1e-4f) << i;
        EXPECT_EQ(V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f), arrow.color) << i;
        // The square sits where the handle that the mouse presses appears.
        int x = 0;
        int y = 0;
        // For Right this is 2 + 3 = 5, the point the drag test presses. The arrow of 3.5 runs half
        // a stud past it.
        scene.pixelOf(V3D::Vector3(0, 0.6f, 0) + axis * (half[i % 3] + 3.0f), x, y);
        // One pixel of slack, because pixelOf gives whole pixels.
        EXPECT_NEAR(static_cast<float>(x), (adorn.rects[k].x0 + adorn.rects[k].x1) * 0.5f, 1.0f) << i;
        EXPECT_NEAR(static_cast<float>(y), (adorn.rects[k].y0 + adorn.rects[k].y1) * 0.5f, 1.0f) << i;
        EXPECT_EQ(V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f), adorn.rectColors[k]) << i;
    }
    EXPECT_TRUE(adorn.boxes.empty() && adorn.spheres.empty());
}
