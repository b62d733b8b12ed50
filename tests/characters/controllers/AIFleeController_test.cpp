// The fleer: it steers away from its target and keeps its last values once
// the target is gone.
#include "characters/controllers/AIFleeController.h"

#include "characters/controllers/ControllerTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// The fleer stands at (0, 1, 0) unturned and so faces -Z, which puts a target at z = 10 behind it
// and one at z = -10 ahead.
TEST(AIFleeController, SteersAwayFromItsTarget) {
    const struct {
        V3D::Vector3 target;
        float left, right, steer, throttle;
    } rows[] = {
        // Behind it: straight ahead at speed.
        {V3D::Vector3(0, 1, 10), 0.9f, 0.9f, 0, 0.9f},
        // Ahead: turn around to the left.
        {V3D::Vector3(0, 1, -10), -0.9f, 0.9f, 1, 0},
        // On its left: turn right.
        {V3D::Vector3(-10, 1, 0), 0.9f, -0.9f, -0.5f, 0},
    };
    // A new game for each row means that no target or tread value carries over from the row
    // before.
    for (const auto& row : rows) {
        Pursuit p(Controller::Flee, row.target);
        AIController* fleer = p.mind;
        // One heartbeat is enough for the fleer to find its target and set all four values.
        p.game.heartbeat();
        EXPECT_EQ(row.left, fleer->getValue(Controller::LeftTread)) << row.target.z;
        EXPECT_EQ(row.right, fleer->getValue(Controller::RightTread)) << row.target.z;
        EXPECT_NEAR(row.steer, fleer->getValue(Controller::Steer), 1e-5f) << row.target.z;
        EXPECT_EQ(row.throttle, fleer->getValue(Controller::Throtle)) << row.target.z;
    }
}

TEST(AIFleeController, KeepsItsValuesWithoutATarget) {
    ControlledGame game;
    auto self = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::Flee);
    auto* fleer = dynamic_cast<AIFleeController*>(self->getController());
    ASSERT_NE(nullptr, fleer);
    fleer->aiStep(0.0f);
    EXPECT_EQ(0.0f, fleer->getValue(Controller::LeftTread)) << "no target yet: nothing moves";

    auto target = drivenPart(game.workspace(), V3D::Vector3(-10, 1, 0), Controller::Chase);
    // Passing the fleer's own next think time makes its next look for a target due, so it finds
    // the part added after its first step.
    fleer->aiStep(fleer->getNextThinkTime());
    ASSERT_EQ(target.get(), fleer->getTarget());
    // Both the workspace and this test hold the part, so both must let go of it before the last
    // step.
    target->setParent(nullptr);
    target.reset();
    fleer->aiStep(100.0f);
    // These are the values for a target at (-10, 1, 0) from the table above, so the step without a
    // target has neither cleared nor recomputed them.
    EXPECT_EQ(0.9f, fleer->getValue(Controller::LeftTread));
    EXPECT_EQ(-0.9f, fleer->getValue(Controller::RightTread));
    EXPECT_NEAR(-0.5f, fleer->getValue(Controller::Steer), 1e-5f);
}

}  // namespace
