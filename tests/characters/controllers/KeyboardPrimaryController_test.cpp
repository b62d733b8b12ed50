// The right-hand keyboard: space and the number keys, which answer even
// while Ctrl is held, and nothing for the inputs it does not drive.
#include "characters/controllers/KeyboardPrimaryController.h"

#include "characters/controllers/ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// U is forward and H is left on this keyboard. The left tread stands still while the right one
// runs, which is what turns the vehicle to the left.
TEST(KeyboardPrimaryController, UAndHTurnLeftWhileDrivingForward) {
    ControlledGame game;
    FakeUserInput& input = game.useKeys();
    const std::shared_ptr<Controller> c = game.service->getController(Controller::KeyboardRight, nullptr);
    input.hold({'u', 'h'});
    EXPECT_EQ(0.0f, c->getValue(Controller::LeftTread));
    EXPECT_EQ(1.0f, c->getValue(Controller::RightTread));
    EXPECT_EQ(1.0f, c->getValue(Controller::Steer));
    EXPECT_EQ(1.0f, c->getValue(Controller::Throtle));
}

TEST(KeyboardPrimaryController, SpaceAndNumberKeys) {
    using C = Controller;
    // Action5 combines two keys: 3 gives 1, 4 gives -1, and 3 wins when both are held, while
    // Action3 and Action4 go on answering separately. The two modifier rows show that the rule
    // silencing the treads does not reach these inputs. The last row holds keys of the left-hand
    // keyboard, which must not count here.
    const struct {
        std::vector<int> held;
        float upDown, action1, action2, action3, action4, action5;
    } rows[] = {
        {{' '}, 1, 0, 0, 0, 0, 0},
        {{'1'}, 0, 1, 0, 0, 0, 0},
        {{'2'}, 0, 0, 1, 0, 0, 0},
        {{'3'}, 0, 0, 0, 1, 0, 1},
        {{'4'}, 0, 0, 0, 0, 1, -1},
        {{'3', '4'}, 0, 0, 0, 1, 1, 1},
        {{'1', IUserInput::KEY_LEFT_CTRL}, 0, 1, 0, 0, 0, 0},
        {{' ', IUserInput::KEY_RIGHT_ALT}, 1, 0, 0, 0, 0, 0},
        {{'w', 's', IUserInput::KEY_RIGHT_SHIFT}, 0, 0, 0, 0, 0, 0},
    };
    ControlledGame game;
    FakeUserInput& input = game.useKeys();
    const std::shared_ptr<Controller> c = game.service->getController(C::KeyboardRight, nullptr);
    // Counted only for the messages, so that a failure tells which row it came from.
    int row = 0;
    for (const auto& r : rows) {
        // Replaces the whole set of held keys, so nothing stays down from the row before.
        input.hold(r.held);
        EXPECT_EQ(r.upDown, c->getValue(C::UpDown)) << "row " << row;
        EXPECT_EQ(r.action1, c->getValue(C::Action1)) << "row " << row;
        EXPECT_EQ(r.action2, c->getValue(C::Action2)) << "row " << row;
        EXPECT_EQ(r.action3, c->getValue(C::Action3)) << "row " << row;
        EXPECT_EQ(r.action4, c->getValue(C::Action4)) << "row " << row;
        EXPECT_EQ(r.action5, c->getValue(C::Action5)) << "row " << row;
        ++row;
    }
    // Keys for lifting, for the actions and for driving are all down, so a zero below means that
    // the input type itself has no key.
    input.hold({' ', '1', '2', '3', '4', 'u', 'h'});
    for (C::InputType other : {C::NoInput, C::Constant, C::Sin})
        EXPECT_EQ(0.0f, c->getValue(other)) << other;
}

}  // namespace
