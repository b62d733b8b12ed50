// Resizing a selected part by its face handles.
#include "editing/tools/ResizeTool.h"

#include "editing/verbs/VerbScene.h"
#include "world/interfaces/DrawAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

struct ResizeScene : VerbScene {
    explicit ResizeScene(const V3D::Vector3& eye = V3D::Vector3(0.0f, 20.0f, 24.0f)) : VerbScene(eye) {
        lookFrom(eye, V3D::Vector3(0, 0.6f, 0));
        block = part("Block", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
        history()->resetToBase();
        select({block.get()});
        workspace()->setMouseCommand(new ResizeTool(workspace()));
    }
    float width() const { return block->getSize().x; }
    std::shared_ptr<PartInstance> block;
};

}  // namespace

TEST(ResizeTool, HandlesSitThreeStudsInFrontOfEachFace) {
    ResizeScene scene;
    const V3D::Vector3 right = ResizeTool::handlePositionOf(*scene.block, FaceRight);
    EXPECT_NEAR(5.0f, right.x, 1e-5f);
    const V3D::Vector3 bottom = ResizeTool::handlePositionOf(*scene.block, FaceBottom);
    EXPECT_NEAR(0.6f - 3.6f, bottom.y, 1e-5f);
    EXPECT_EQ(0.5f, DrawAdorn::handleRadius(V3D::Vector3(), V3D::Vector3(10.0f, 0, 0)));
    EXPECT_NEAR(1.0f, DrawAdorn::handleRadius(V3D::Vector3(), V3D::Vector3(57.32484f, 0, 0)), 1e-4f);
}

TEST(ResizeTool, DraggingOutTwoAndAHalfGrowsTwoStepsAndBackShrinks) {
    ResizeScene scene;
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(5, 0.6f, 0)));
    EXPECT_EQ("ResizeCursor", scene.workspace()->getMouseCommand()->getCursorName());
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(5, 0.6f, 0)));
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(7.5f, 0.6f, 0)));
    EXPECT_EQ(6.0f, scene.width());
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(4.9f, 0.6f, 0)));
    EXPECT_EQ(4.0f, scene.width());
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(8.6f, 0.6f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(8.6f, 0.6f, 0)));
    EXPECT_EQ(7.0f, scene.width());
    EXPECT_EQ((std::vector<std::string>{"base", "Resize"}), scene.waypoints()) << "one step per drag";
    EXPECT_EQ("Resize", scene.workspace()->getMouseCommand()->getName()) << "the tool comes back";
}

TEST(ResizeTool, ARayAlongTheAxisDoesNothing) {
    ResizeScene scene(V3D::Vector3(30, 0.6f, 0));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, ToolScene::kWidth / 2, ToolScene::kHeight / 2));
    ASSERT_TRUE(scene.workspace()->getMouseCommand()->isCaptured()) << "the right handle is in the middle";
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, ToolScene::kWidth / 2, ToolScene::kHeight / 2));
    EXPECT_EQ(4.0f, scene.width());
}

TEST(ResizeTool, APressOffTheHandlesActsAsTheArrow) {
    ResizeScene scene;
    auto other = scene.part("Other", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(-10, 0.6f, 0));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(-10, 1.2f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(-10, 1.2f, 0)));
    auto items = scene.selection()->getItems();
    ASSERT_EQ(1u, items->size());
    EXPECT_EQ(other, items->front());
}
