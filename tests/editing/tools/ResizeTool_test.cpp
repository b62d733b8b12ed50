// Resizing a selected part by its face handles.
#include "editing/tools/ResizeTool.h"

#include "editing/verbs/VerbScene.h"
#include "world/RecordingAdorn.h"
#include "world/interfaces/DrawAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// A selected block with the resize tool in hand. The history is reset after the block is added, so
// that its creation is not among the recorded steps. The block is selected before the tool is
// installed, since the handles belong to the selected part. The eye can be chosen so that a test
// can look straight along an axis.
struct ResizeScene : VerbScene {
    explicit ResizeScene(const V3D::Vector3& eye = V3D::Vector3(0.0f, 20.0f, 24.0f)) : VerbScene(eye) {
        lookFrom(eye, V3D::Vector3(0, 0.6f, 0));
        block = part("Block", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
        history()->resetToBase();
        select({block.get()});
        workspace()->setMouseCommand(new ResizeTool(workspace()));
    }
    // The size along x, which is what dragging the right handle changes.
    float width() const { return block->getSize().x; }
    std::shared_ptr<PartInstance> block;
};

}  // namespace

TEST(ResizeTool, HandlesSitThreeStudsInFrontOfEachFace) {
    ResizeScene scene;
    const V3D::Vector3 right = ResizeTool::handlePositionOf(*scene.block, FaceRight);
    // The right face is at x 2, and three studs further is 5.
    EXPECT_NEAR(5.0f, right.x, 1e-5f);
    const V3D::Vector3 bottom = ResizeTool::handlePositionOf(*scene.block, FaceBottom);
    // The part's centre at 0.6, less half its height 0.6 and the three studs, which gives -3.
    EXPECT_NEAR(0.6f - 3.6f, bottom.y, 1e-5f);
    // The radius grows with the distance from the eye but does not shrink in step with it: it is 1
    // at about 57.3 studs, and in proportion it would be only about 0.17 at 10, where 0.5 is
    // expected.
    EXPECT_EQ(0.5f, DrawAdorn::handleRadius(V3D::Vector3(), V3D::Vector3(10.0f, 0, 0)));
    EXPECT_NEAR(1.0f, DrawAdorn::handleRadius(V3D::Vector3(), V3D::Vector3(57.32484f, 0, 0)), 1e-4f);
}

TEST(ResizeTool, DraggingOutTwoAndAHalfGrowsTwoStepsAndBackShrinks) {
    ResizeScene scene;
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(5, 0.6f, 0)));
    EXPECT_EQ("ResizeCursor", scene.workspace()->getMouseCommand()->getCursorName());
    // The press is on the right handle at x 5. The pointer positions below are best read as
    // distances from there.
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(5, 0.6f, 0)));
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(7.5f, 0.6f, 0)));
    // 7.5 is 2.5 studs out, which gives two whole steps: 4 + 2 = 6. The half step is dropped.
    EXPECT_EQ(6.0f, scene.width());
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(4.9f, 0.6f, 0)));
    // 4.9 is just 0.1 inside the press point and must count as no step. Rounding down to -1 would
    // give 3 and not 4.
    EXPECT_EQ(4.0f, scene.width());
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(8.6f, 0.6f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(8.6f, 0.6f, 0)));
    // 8.6 is 3.6 studs out, so three steps: 4 + 3 = 7.
    EXPECT_EQ(7.0f, scene.width());
    EXPECT_EQ((std::vector<std::string>{"base", "Resize"}), scene.waypoints()) << "one step per drag";
    EXPECT_EQ("Resize", scene.workspace()->getMouseCommand()->getName()) << "the tool comes back";
}

// The eye looks along the x axis at the block's own height, so the pointer's ray runs parallel to
// the line the handle moves on. Such a ray picks out no single place on that line, and the drag
// must leave the size alone.
TEST(ResizeTool, ARayAlongTheAxisDoesNothing) {
    ResizeScene scene(V3D::Vector3(30, 0.6f, 0));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, ToolScene::kWidth / 2, ToolScene::kHeight / 2));
    // Without this check the test could pass for the wrong reason: a press that missed the handle
    // would leave the width at 4 as well.
    ASSERT_TRUE(scene.workspace()->getMouseCommand()->isCaptured()) << "the right handle is in the middle";
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, ToolScene::kWidth / 2, ToolScene::kHeight / 2));
    EXPECT_EQ(4.0f, scene.width());
}

TEST(ResizeTool, APressOffTheHandlesActsAsTheArrow) {
    ResizeScene scene;
    auto other = scene.part("Other", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(-10, 0.6f, 0));
    // The point is on top of the other part. The block's left handle is at x -5, well away from
    // it.
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(-10, 1.2f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(-10, 1.2f, 0)));
    auto items = scene.selection()->getItems();
    // Exactly one item shows that the click replaced the block in the selection and did not add to
    // it. It also guards the call to front below.
    ASSERT_EQ(1u, items->size());
    EXPECT_EQ(other, items->front());
}

TEST(ResizeTool, HandlesAreDrawnAsSpheresAndAsSquaresOnScreen) {
    ResizeScene scene;
    MouseCommand* tool = scene.workspace()->getMouseCommand();
    RecordingAdorn adorn;
    tool->render3dAdorn(&adorn);
    tool->render2d(&adorn);
    ASSERT_EQ(6u, adorn.spheres.size());
    ASSERT_EQ(6u, adorn.rects.size());
    // Drawn for the negative side first, then the positive, each x, y, z.
    const NormalId faces[6] = {FaceLeft, FaceBottom, FaceFront, FaceRight, FaceTop, FaceBack};
    // One index is used for the faces, the spheres and the squares, so both passes have to draw
    // the handles in the same order.
    for (int i = 0; i < 6; ++i) {
        const V3D::Vector3 at = ResizeTool::handlePositionOf(*scene.block, faces[i]);
        const RecordingAdorn::Sphere& handle = adorn.spheres[static_cast<std::size_t>(i)];
        EXPECT_LT((at - handle.frame.translation).length(), 1e-4f) << i;
        EXPECT_EQ(V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f), handle.color) << i;
        int x = 0;
        int y = 0;
        // The square's centre is compared with the handle's projected pixel. Pixels are whole
        // numbers, so a difference of up to one is allowed.
        scene.pixelOf(at, x, y);
        const V3D::Rect2D& square = adorn.rects[static_cast<std::size_t>(i)];
        EXPECT_NEAR(static_cast<float>(x), (square.x0 + square.x1) * 0.5f, 1.0f) << i;
        EXPECT_NEAR(static_cast<float>(y), (square.y0 + square.y1) * 0.5f, 1.0f) << i;
        EXPECT_EQ(V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f), adorn.rectColors[static_cast<std::size_t>(i)]) << i;
    }

    scene.select({});
    // A new recorder is needed, because the first one still holds the six handles drawn before.
    RecordingAdorn none;
    tool->render3dAdorn(&none);
    tool->render2d(&none);
    EXPECT_TRUE(none.spheres.empty() && none.rects.empty()) << "nothing selected";
}
