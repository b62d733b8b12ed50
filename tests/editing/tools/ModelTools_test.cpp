// Anchor and lock tools on whole objects.
#include "editing/tools/ModelTools.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Two parts in one model with a gap between them: A covers x -2 to 2 and B covers x 6 to 10. The
// tests click only on A, so a change seen on B shows that the tool worked on the whole model.
struct ModelScene : VerbScene {
    ModelScene() {
        m = model("M");
        a = part("A", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0), m.get());
        b = part("B", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(8, 0.6f, 0), m.get(), false);
    }
    // The move goes first so that the tool has seen the pointer at the point before the press
    // arrives there.
    void click(const V3D::Vector3& point) {
        send(at(UserInputEvent::MOUSE_MOVE, point));
        send(at(UserInputEvent::LEFT_BUTTON_DOWN, point));
        send(at(UserInputEvent::LEFT_BUTTON_UP, point));
    }
    std::shared_ptr<ModelInstance> m;
    std::shared_ptr<PartInstance> a;
    std::shared_ptr<PartInstance> b;
};

}  // namespace

TEST(ModelTools, AnchorAllThenNoneAndNeverALockedModel) {
    ModelScene scene;
    scene.workspace()->setMouseCommand(new AnchorTool(scene.workspace()));
    scene.click(V3D::Vector3(0, 1.2f, 0));
    EXPECT_TRUE(scene.a->getAnchored());
    EXPECT_TRUE(scene.b->getAnchored());
    // The same tool must still be in place, because the second click below relies on it to turn
    // the anchors off again.
    EXPECT_EQ("Anchor", scene.workspace()->getMouseCommand()->getName()) << "stays";
    scene.click(V3D::Vector3(0, 1.2f, 0));
    EXPECT_FALSE(scene.a->getAnchored());
    EXPECT_FALSE(scene.b->getAnchored());

    // Both parts are unanchored here, so a click would normally anchor both. Locking A alone must
    // stop it for B as well.
    scene.a->setLocked(true);
    scene.click(V3D::Vector3(0, 1.2f, 0));
    EXPECT_FALSE(scene.a->getAnchored()) << "locked";
    EXPECT_FALSE(scene.b->getAnchored());
}

TEST(ModelTools, LockTogglesEveryPartAndShowsItsCursor) {
    ModelScene scene;
    scene.workspace()->setMouseCommand(new LockTool(scene.workspace()));
    scene.send(scene.at(UserInputEvent::MOUSE_MOVE, V3D::Vector3(0, 1.2f, 0)));
    EXPECT_EQ("LockCursor", scene.workspace()->getMouseCommand()->getCursorName());
    scene.click(V3D::Vector3(0, 1.2f, 0));
    EXPECT_TRUE(scene.a->getLocked());
    EXPECT_TRUE(scene.b->getLocked());
    // No move follows the click, so the cursor has to change with the lock itself and not wait for
    // the next hover.
    EXPECT_EQ("UnlockCursor", scene.workspace()->getMouseCommand()->getCursorName());
    scene.click(V3D::Vector3(0, 1.2f, 0));
    EXPECT_FALSE(scene.a->getLocked());
    EXPECT_FALSE(scene.b->getLocked());
}
