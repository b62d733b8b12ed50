// The chaser: it steers toward its target by where the target lies in its
// own frame, and turns in place while it has none.
#include "characters/controllers/AIChaseController.h"

#include "characters/controllers/ControllerTestSupport.h"
#include "V3D/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

const float degree = 3.14159265f / 180.0f;

// The target 10 studs away at the angle (positive to the left of straight
// ahead, -Z).
V3D::Vector3 atAngle(float degrees) {
    return V3D::Vector3(-10.0f * std::sin(degrees * degree), 1.0f, -10.0f * std::cos(degrees * degree));
}

TEST(AIChaseController, SteersByTheAngleToItsTarget) {
    const struct {
        float angle, left, right, throttle;
    } rows[] = {
        {0, 0.9f, 0.9f, 0.9f},   {26, 0.9f, 0.9f, 0.9f},   {28, 0, 0.9f, 0.9f},     {71, 0, 0.9f, 0.9f},
        {73, -0.9f, 0.9f, 0.9f}, {120, -0.9f, 0.9f, 0},    {-26, 0.9f, 0.9f, 0.9f}, {-28, 0.9f, 0, 0.9f},
        {-71, 0.9f, 0, 0.9f},    {-73, 0.9f, -0.9f, 0.9f}, {-120, 0.9f, -0.9f, 0},
    };
    for (const auto& row : rows) {
        Pursuit p(Controller::Chase, atAngle(row.angle));
        AIController* chaser = p.mind;
        p.game.heartbeat();
        EXPECT_EQ(row.left, chaser->getValue(Controller::LeftTread)) << row.angle;
        EXPECT_EQ(row.right, chaser->getValue(Controller::RightTread)) << row.angle;
        EXPECT_NEAR(row.angle / 180.0f, chaser->getValue(Controller::Steer), 1e-5f) << row.angle;
        EXPECT_EQ(row.throttle, chaser->getValue(Controller::Throtle)) << row.angle;
    }
}

TEST(AIChaseController, TheAngleIsTakenInItsOwnFrame) {
    ControlledGame game;
    // Turned a quarter to the left, the chaser sees a target on world -Z
    // on its right.
    auto self = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::Chase,
                           V3D::Matrix3::fromAxisAngle(V3D::Vector3::unitY(), 90 * degree));
    drivenPart(game.workspace(), V3D::Vector3(0, 1, -10), Controller::KeyboardRight);
    Controller* chaser = self->getController();
    game.heartbeat();
    EXPECT_NEAR(-0.5f, chaser->getValue(Controller::Steer), 1e-5f);
    EXPECT_EQ(0.9f, chaser->getValue(Controller::LeftTread));
    EXPECT_EQ(-0.9f, chaser->getValue(Controller::RightTread));
}

TEST(AIChaseController, SpinsForeverWithoutATarget) {
    ControlledGame game;
    Workspace* ws = game.workspace();
    auto self = drivenPart(ws, V3D::Vector3(0, 1, 0), Controller::Chase);
    // Nothing to chase: another chaser and a part without a controller.
    drivenPart(ws, V3D::Vector3(0, 1, -5), Controller::Chase);
    drivenPart(ws, V3D::Vector3(0, 1, 5), Controller::None);
    auto* chaser = dynamic_cast<AIChaseController*>(self->getController());
    ASSERT_NE(nullptr, chaser);
    for (float time = 0.0f; time < 20.0f; time += 0.5f) {
        chaser->aiStep(time);
        ASSERT_EQ(-1.0f, chaser->getValue(Controller::LeftTread)) << time;
        ASSERT_EQ(1.0f, chaser->getValue(Controller::RightTread)) << time;
        ASSERT_EQ(1.0f, chaser->getValue(Controller::Steer)) << time;
        ASSERT_EQ(0.0f, chaser->getValue(Controller::Throtle)) << time;
    }
}

TEST(AIChaseController, SpinsOnceItsTargetIsGone) {
    Pursuit p(Controller::Chase, atAngle(0));
    AIController* chaser = p.mind;
    chaser->aiStep(0.0f);
    ASSERT_EQ(p.target.get(), chaser->getTarget());
    p.target->setParent(nullptr);
    p.target.reset();
    chaser->aiStep(0.1f);
    EXPECT_EQ(nullptr, chaser->getTarget());
    EXPECT_EQ(-1.0f, chaser->getValue(Controller::LeftTread));
    EXPECT_EQ(1.0f, chaser->getValue(Controller::RightTread));
    EXPECT_EQ(1.0f, chaser->getValue(Controller::Steer));
    EXPECT_EQ(0.9f, chaser->getValue(Controller::Throtle)) << "throttle is left as it was";
}

}  // namespace
