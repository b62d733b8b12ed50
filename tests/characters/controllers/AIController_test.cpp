// What the chase and flee minds share: their values, when they think, the
// target they choose, the 15-bit spread of their think interval, the
// Heartbeat that drives them and the numbers they refuse to steer by.
#include "characters/controllers/AIController.h"

#include "characters/controllers/ControllerTestSupport.h"
#include "platform/win/CRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

AIController* mindOf(PVInstance* instance) { return dynamic_cast<AIController*>(instance->getController()); }

TEST(AIController, ConstantIsOneAndEveryOtherValueStartsAtZero) {
    ControlledGame game;
    for (Controller::ControllerType type : {Controller::Chase, Controller::Flee}) {
        const std::shared_ptr<Controller> c = game.service->getController(type, nullptr);
        EXPECT_EQ(1.0f, c->getValue(Controller::Constant)) << type;
        EXPECT_EQ(0.0f, c->getValue(Controller::Sin)) << type;
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 11, 14, -1, 1000})
            EXPECT_EQ(0.0f, c->getValue(static_cast<Controller::InputType>(i))) << type << " " << i;
    }
}

TEST(AIController, ChoosesTheNearestControllableChildOfTheWorldOfAnotherType) {
    for (Controller::ControllerType own : {Controller::Chase, Controller::Flee}) {
        ControlledGame game;
        Workspace* ws = game.workspace();
        const Controller::ControllerType other = own == Controller::Chase ? Controller::Flee : Controller::Chase;
        auto self = drivenPart(ws, V3D::Vector3(0, 1, 0), own);
        // Nearer ones that do not count: the same type, a part without a
        // motor, a part without a controller, and a driven part inside a
        // model that has none (only the world's children are looked at).
        drivenPart(ws, V3D::Vector3(0, 1, -2), own);
        auto plain = brick("Plain", V3D::Vector3(2, 1, 2), V3D::Vector3(0, 1, -3), ws);
        plain->setControllerType(Controller::KeyboardLeft);
        drivenPart(ws, V3D::Vector3(0, 1, -4), Controller::None);
        auto model = make<ModelInstance>();
        drivenPart(model.get(), V3D::Vector3(1, 1, 0), Controller::KeyboardRight);
        model->setParent(ws);
        // Those that do: the first of two at the same distance wins.
        drivenPart(ws, V3D::Vector3(0, 1, -10), Controller::KeyboardRight);
        auto first = drivenPart(ws, V3D::Vector3(8, 1, 0), other);
        drivenPart(ws, V3D::Vector3(0, 1, 8), Controller::KeyboardLeft);

        AIController* mind = mindOf(self.get());
        ASSERT_NE(nullptr, mind) << own;
        mind->aiStep(0.0f);
        EXPECT_EQ(first.get(), mind->getTarget()) << own;
    }
}

TEST(AIController, ThinksAgainOnlyWhenDueAndKeepsItsTargetWithoutCandidates) {
    Pursuit p(Controller::Chase, V3D::Vector3(0, 1, -20));
    AIController* mind = p.mind;
    win::crt_srand(1);
    mind->aiStep(0.0f);
    // The runtime's first draw after seed 1 is 41: 1 + 41 x 2/32767.
    EXPECT_EQ(1.00250256f, mind->getNextThinkTime());
    EXPECT_EQ(p.target.get(), mind->getTarget());

    auto near = drivenPart(p.game.workspace(), V3D::Vector3(0, 1, -5), Controller::KeyboardLeft);
    mind->aiStep(1.0f);
    EXPECT_EQ(p.target.get(), mind->getTarget()) << "not due yet";
    mind->aiStep(mind->getNextThinkTime());
    EXPECT_EQ(near.get(), mind->getTarget());

    near->setControllerType(Controller::Chase);
    p.target->setControllerType(Controller::None);
    mind->aiStep(mind->getNextThinkTime());
    EXPECT_EQ(near.get(), mind->getTarget()) << "no candidate left: the target stays";
}

TEST(AIController, TheThinkIntervalSpreadsOverOneToThreeSeconds) {
    ControlledGame game;
    auto self = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::Flee);
    AIController* mind = mindOf(self.get());
    win::crt_srand(7);
    float time = 0.0f, shortest = 10.0f, longest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        mind->aiStep(time);
        const float interval = mind->getNextThinkTime() - time;
        ASSERT_GE(interval, 1.0f) << i;
        ASSERT_LE(interval, 3.0f) << i;
        shortest = std::min(shortest, interval);
        longest = std::max(longest, interval);
        time = mind->getNextThinkTime();
    }
    EXPECT_LT(shortest, 1.1f);
    EXPECT_GT(longest, 2.9f);
}

TEST(AIController, HeartbeatDrivesItWhileItLives) {
    ControlledGame game;
    Notifier<RunService, Heartbeat>& heartbeat = *game.dataModel->getRunService();
    const std::size_t listeners = heartbeat.numListeners();
    auto self = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::Chase);
    Controller* mind = self->getController();
    EXPECT_EQ(listeners + 1, heartbeat.numListeners());
    game.heartbeat();
    EXPECT_EQ(1.0f, mind->getValue(Controller::Steer)) << "alone in the world it spins";

    self->setControllerType(Controller::None);
    EXPECT_EQ(Controller::None, self->getController()->getControllerType());
    EXPECT_EQ(listeners, heartbeat.numListeners());
    game.heartbeat();
}

// A callback still waiting in the run service's queue when the game closes
// may hold a driven part; neither the part nor the run service may outlive
// the game through the part's controller.
TEST(AIController, NeverKeepsItsGameAliveThroughAWaitingCallback) {
    std::weak_ptr<Instance> part, runService;
    {
        ControlledGame game;
        auto self = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::Chase);
        ASSERT_EQ(Controller::Chase, self->getController()->getControllerType());
        game.dataModel->getRunService()->post([self] {});
        part = self;
        runService = shared_from(game.dataModel->getRunService());
    }
    EXPECT_TRUE(part.expired());
    EXPECT_TRUE(runService.expired());
}

TEST(AIController, DoesNothingOnceTheControlledInstanceIsGone) {
    ControlledGame game;
    auto self = drivenPart(game.workspace(), V3D::Vector3(0, 1, 0), Controller::Chase);
    const std::shared_ptr<Controller> mind = game.service->getController(Controller::Chase, self.get());
    self->setParent(nullptr);
    self.reset();
    game.heartbeat();
    EXPECT_EQ(0.0f, mind->getValue(Controller::LeftTread));
    EXPECT_EQ(0.0f, mind->getValue(Controller::Steer));
}

TEST(AIController, NeverSteersByANumberThatIsNotFinite) {
    Pursuit p(Controller::Chase, V3D::Vector3(0, 1, -10));
    AIController* mind = p.mind;
    mind->aiStep(0.0f);
    ASSERT_EQ(p.target.get(), mind->getTarget());
    ASSERT_EQ(0.9f, mind->getValue(Controller::Throtle));
    // Both far apart at the edge of the float range: the difference
    // overflows and the local direction holds NaN.
    p.self->setPosition(V3D::Vector3(3e38f, 1, 0));
    p.target->setPosition(V3D::Vector3(-3e38f, 1, 0));
    mind->aiStep(0.5f);
    for (Controller::InputType input :
         {Controller::LeftTread, Controller::RightTread, Controller::Steer, Controller::Throtle})
        EXPECT_TRUE(std::isfinite(mind->getValue(input))) << input;
    EXPECT_EQ(0.9f, mind->getValue(Controller::Throtle)) << "the last values stay";
}

}  // namespace
