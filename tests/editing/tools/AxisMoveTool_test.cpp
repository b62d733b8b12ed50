// Sliding the selection along an axis by its handles.
#include "editing/tools/AxisMoveTool.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

struct AxisScene : VerbScene {
    AxisScene() {
        block = part("Block", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0), nullptr, false);
        history()->resetToBase();
        select({block.get()});
        workspace()->setMouseCommand(new AxisMoveTool(workspace()));
    }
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
    scene.drag(V3D::Vector3(5, 0.6f, 0), V3D::Vector3(8.3f, 0.6f, 0));
    EXPECT_GT(scene.position().x, 2.0f);
    EXPECT_TRUE(onGrid(scene.position().x, 1.0f)) << scene.position().x;
    EXPECT_NEAR(0.0f, scene.position().z, 1e-4f);
    EXPECT_EQ("AxisMove", scene.waypoints().back());

    const float x = scene.position().x;
    scene.drag(V3D::Vector3(x, 4.2f, 0), V3D::Vector3(x, 6.1f, 0));
    EXPECT_GT(scene.position().y, 0.6f + 0.3f);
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
    ASSERT_TRUE(tool->hitHandle(scene.event(UserInputEvent::MOUSE_MOVE, ToolScene::kWidth / 2, ToolScene::kHeight / 2),
                                handle, face));
    EXPECT_EQ(FaceTop, face);
}

TEST(AxisMoveTool, APressOffTheHandlesActsAsTheArrow) {
    AxisScene scene;
    scene.selection()->clearSelection();
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, V3D::Vector3(0, 1.2f, 0)));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, V3D::Vector3(0, 1.2f, 0)));
    ASSERT_EQ(1u, scene.selection()->getItems()->size());
    EXPECT_EQ(scene.block, scene.selection()->getItems()->front());
}
