// The left-hand keyboard: right Shift lifts, even with Ctrl held, and
// nothing else but the treads answers.
#include "characters/controllers/KeyboardSecondaryController.h"

#include "characters/controllers/ControllerTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

TEST(KeyboardSecondaryController, CtrlWithWStopsTheTreadsButNotRightShift) {
    ControlledGame game;
    FakeUserInput& input = game.useKeys();
    const std::shared_ptr<Controller> c = game.service->getController(Controller::KeyboardLeft, nullptr);
    // W alone would set both treads and throttle to 1, so the zeros are due to Ctrl.
    input.hold({'w', IUserInput::KEY_LEFT_CTRL, IUserInput::KEY_RIGHT_SHIFT});
    for (Controller::InputType tread :
         {Controller::LeftTread, Controller::RightTread, Controller::Steer, Controller::Throtle})
        EXPECT_EQ(0.0f, c->getValue(tread)) << tread;
    // The lift is read apart from the tread rule, so the Ctrl key that stops the treads leaves it
    // at 1.
    EXPECT_EQ(1.0f, c->getValue(Controller::UpDown));
}

TEST(KeyboardSecondaryController, OnlyRightShiftLifts) {
    ControlledGame game;
    FakeUserInput& input = game.useKeys();
    const std::shared_ptr<Controller> c = game.service->getController(Controller::KeyboardLeft, nullptr);
    // Space lifts on the right-hand keyboard and left Shift is the wrong one of the pair, so
    // neither may answer here.
    input.hold({IUserInput::KEY_LEFT_SHIFT, IUserInput::KEY_SPACE});
    EXPECT_EQ(0.0f, c->getValue(Controller::UpDown));
    input.hold({'1', '2', '3', '4', IUserInput::KEY_RIGHT_SHIFT});
    // The number keys drive the actions of the other keyboard and must leave this one at zero.
    // NoInput lies outside this range and is checked by itself.
    for (int i = Controller::Action1; i <= Controller::Sin; ++i)
        EXPECT_EQ(0.0f, c->getValue(static_cast<Controller::InputType>(i))) << i;
    EXPECT_EQ(0.0f, c->getValue(Controller::NoInput));
}

}  // namespace
