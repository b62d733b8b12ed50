// Slingshot and rocket.
#include "editing/tools/ShootTools.h"

#include "core/content/ContentProvider.h"
#include "editing/tools/ToolScene.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "physics/Primitive.h"
#include "world/movers/BodyForce.h"
#include "world/movers/BodyThrust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <memory>
#include <string>

using namespace VNT;
using namespace VNT::test;

// The countdown starts with the press whether or not a projectile could be made. Nothing is added
// to the workspace, and the tool still makes the user wait.
TEST(ShootTools, WithoutACharacterNothingLoadsButTheCountdownStarts) {
    ToolScene scene;
    auto* rocket = new RocketTool(scene.workspace());
    scene.workspace()->setMouseCommand(rocket);
    const std::size_t children = scene.workspace()->numChildren();
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, 400, 300));
    EXPECT_EQ(90, rocket->getCountdown());
    EXPECT_FALSE(rocket->hasProjectile());
    EXPECT_EQ(children, scene.workspace()->numChildren());
    EXPECT_EQ("GunWaitCursor", rocket->getCursorName());
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, 400, 300));
    EXPECT_EQ(rocket, scene.workspace()->getMouseCommand()) << "never ends by itself";
    // 89 moves take the countdown from 90 to 1, so the wait cursor must still show. The y
    // alternates between 300 and 301 so that the pointer really moves each time. The release
    // before the loop must not have counted, or the wait would be over already.
    for (int i = 0; i < 89; ++i)
        scene.send(scene.event(UserInputEvent::MOUSE_MOVE, 400, 300 + i % 2));
    EXPECT_EQ("GunWaitCursor", rocket->getCursorName());
    // The 90th move takes the countdown from 1 to 0 and brings the normal cursor back.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, 401, 300));
    EXPECT_EQ(0, rocket->getCountdown());
    EXPECT_EQ("GunCursor", rocket->getCursorName());
}

TEST(ShootTools, TheSlingshotNeverShowsTheWaitCursor) {
    ToolScene scene;
    auto* sling = new SlingshotTool(scene.workspace());
    scene.workspace()->setMouseCommand(sling);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, 400, 300));
    EXPECT_EQ(5, sling->getCountdown());
    // The countdown is running here too, at 5, but unlike the rocket the slingshot does not show
    // it.
    EXPECT_EQ("GunCursor", sling->getCursorName());
}

TEST(ShootTools, LaunchStates) {
    const V3D::Vector3 head(0, 5, 0);
    const V3D::Vector3 east(1, 0, 0);
    // Out of reach for speed 85: 45 degrees.
    PV far = SlingshotTool::slingshotLaunch(head, east, true, V3D::Vector3(5000, 5, 0));
    // Equal x and y parts mean 45 degrees; at a speed of 85 each is about 60.1.
    EXPECT_NEAR(far.velocity.linear.x, far.velocity.linear.y, 1e-3f);
    EXPECT_NEAR(85.0f, far.velocity.linear.length(), 1e-3f);
    EXPECT_NEAR(3.0f, far.coordinateFrame.translation.x, 1e-6f);
    // Near and level: a flat arc.
    PV near = SlingshotTool::slingshotLaunch(head, east, true, V3D::Vector3(30, 5, 0));
    EXPECT_GT(near.velocity.linear.y, 0.0f);
    // A target within reach can be hit by a low or a high arc. At speed 85 an upward part below 2
    // means an angle under about 1.4 degrees, so the low one must be chosen.
    EXPECT_LT(near.velocity.linear.y, 2.0f);
    // Nothing hit: straight along the direction.
    PV sky = SlingshotTool::slingshotLaunch(head, V3D::Vector3(0, 0, -1), false, V3D::Vector3());
    // With the hit flag false the target point is not used, and the whole speed goes along the
    // given direction.
    EXPECT_NEAR(-85.0f, sky.velocity.linear.z, 1e-4f);

    PV rocket = RocketTool::rocketLaunch(head, east);
    EXPECT_NEAR(5.0f, rocket.coordinateFrame.translation.x, 1e-6f);
    // The rocket starts at rest, five studs out, because its own thrust sets it moving.
    EXPECT_EQ(0.0f, rocket.velocity.linear.length());
    // Column 2 is the rocket's own z axis and its nose points the opposite way, so the negated
    // column must point east.
    EXPECT_NEAR(1.0f, -rocket.coordinateFrame.rotation.getColumn(2).x, 1e-5f) << "faces the target";
}

namespace {

// The shipped assets, for as long as this lives.
struct ShippedAssets {
    // The asset folder is a global setting. The old one is saved in the initialiser, before the
    // body replaces it.
    ShippedAssets() : previous(ContentProvider::assetFolder()) {
        ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
    }
    // An exception that escapes a destructor ends the program, so a failure to set the old folder
    // again is swallowed here. If no folder was set before, the shipped one stays.
    ~ShippedAssets() {
        try {
            if (!previous.empty())
                ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
            // The default folder need not exist.
        }
    }
    std::string previous;
};

}  // namespace

TEST(ShootTools, TheShippedProjectilesLeaveTheHeadTowardsTheTarget) {
    // Declared before the scene and so destroyed after it: the asset folder stays in place for the
    // scene's whole life.
    ShippedAssets assets;
    GameScene scene;
    const V3D::Vector3 target(0, 0, 20);
    const V3D::Vector3 head = scene.head->getCoordinateFrame().translation;

    auto* sling = new SlingshotTool(scene.workspace());
    scene.workspace()->setMouseCommand(sling);
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, target));
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_UP, target));
    ASSERT_TRUE(sling->hasProjectile());
    // The cast gives null both when no child has this name and when the child is not a part, so
    // the assertion below covers both.
    auto pellet = std::dynamic_pointer_cast<PartInstance>(scene.workspace()->findFirstChild("SlingshotPellet"));
    ASSERT_TRUE(pellet);
    EXPECT_EQ(Part::BALL, pellet->getShape());
    EXPECT_NEAR(3.0f, (pellet->getCoordinateFrame().translation - head).length(), 1e-3f) << "3 studs out";
    EXPECT_NEAR(85.0f, pellet->getVelocity().length(), 1e-2f);
    EXPECT_GT(pellet->getVelocity().z, 0.0f) << "towards the target";

    auto* rocket = new RocketTool(scene.workspace());
    scene.workspace()->setMouseCommand(rocket);
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, target));
    ASSERT_TRUE(rocket->hasProjectile());
    auto copy = std::dynamic_pointer_cast<PartInstance>(scene.workspace()->findFirstChild("Rocket"));
    ASSERT_TRUE(copy);
    const V3D::CoordinateFrame frame = copy->getCoordinateFrame();
    EXPECT_NEAR(5.0f, (frame.translation - head).length(), 1e-3f) << "5 studs out";
    // The nose is the negated z axis of the rocket's frame, as in the launch test above.
    const V3D::Vector3 nose = -frame.rotation.getColumn(2);
    EXPECT_GT(nose.z, 0.9f) << "facing the target";

    // The rocket moves itself: with its thrust and lift, the net force on it
    // (gravity included) points along its nose.
    auto thrust = copy->findFirstChildOfType<BodyThrust>();
    auto lift = copy->findFirstChildOfType<BodyForce>();
    ASSERT_TRUE(thrust && lift);
    // The forces are read from the body at the root of the part's assembly, not from the part's
    // own body.
    SimBody* body = copy->getPrimitive()->getBody()->getRoot()->getSimBody();
    ASSERT_TRUE(body);
    body->dirty = true;
    // The reset has to come before the two computeForce calls. They add to the same force, and a
    // later reset would wipe out what they added.
    body->resetForces();
    thrust->computeForce(1.0f / 4560.0f, false);
    lift->computeForce(1.0f / 4560.0f, false);
    const V3D::Vector3 net = body->force;
    // Checked before the direction is taken, since a zero force has none.
    EXPECT_GT(net.length(), 0.0f);
    // The dot product of two unit vectors is 1 only when they point the same way. If the lift did
    // not balance gravity, the sum would tilt away from the nose and the value would drop.
    EXPECT_NEAR(1.0f, net.direction().dot(nose), 1e-4f) << net.x << ", " << net.y << ", " << net.z;
}
