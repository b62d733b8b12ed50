// The tread rule that both keyboard controllers share: the forward, back,
// left and right keys give the two treads, steer and throttle, and an Alt
// or Ctrl key held silences all four.
#include "characters/controllers/HardwareController.h"

#include "characters/controllers/ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace VNT;
using namespace VNT::test;

namespace {

// One row per keyboard, so that each test runs the same checks on both. The order of `keys` has to
// match the letters "FBLR" that hold() looks up.
struct Keyboard {
    Controller::ControllerType type;
    // Forward, back, left, right.
    char keys[4];
};
const Keyboard keyboards[] = {{Controller::KeyboardRight, {'u', 'j', 'h', 'k'}},
                              {Controller::KeyboardLeft, {'w', 's', 'a', 'd'}}};

// The held keys as a word of F, B, L and R.
void hold(FakeUserInput& input, const Keyboard& keyboard, const std::string& held) {
    // Clearing first also drops a modifier that the test inserted for the round before.
    input.held.clear();
    // The position in "FBLR" is the index into `keys`: 'L' is found at 2, which is H on the right
    // keyboard and A on the left one. Other letters are not allowed, since their lookup would give
    // an index outside the array.
    for (char c : held)
        input.held.insert(keyboard.keys[std::string("FBLR").find(c)]);
}

TEST(HardwareController, TreadRule) {
    // Opposite keys do not cancel out. Forward wins over back in throttle, so "FB" equals "F", and
    // left wins over right in steer. "LR" therefore steers 1 while both treads run at 1 and
    // throttle stays 0. One turning key added to forward or back stops the tread on its own side:
    // "FL" gives 0 and 1.
    const struct {
        const char* held;
        float left, right, steer, throttle;
    } rows[] = {
        {"", 0, 0, 0, 0},      {"F", 1, 1, 0, 1},  {"B", -1, -1, 0, -1}, {"L", -1, 1, 1, 0},
        {"R", 1, -1, -1, 0},   {"FL", 0, 1, 1, 1}, {"FR", 1, 0, -1, 1},  {"BL", -1, 0, 1, -1},
        {"BR", 0, -1, -1, -1}, {"FB", 1, 1, 0, 1}, {"LR", 1, 1, 1, 0},   {"FBLR", 1, 1, 1, 1},
    };
    ControlledGame game;
    FakeUserInput& input = game.useKeys();
    for (const Keyboard& keyboard : keyboards) {
        // No instance is needed here, since a keyboard controller is shared and reads only keys.
        const std::shared_ptr<Controller> c = game.service->getController(keyboard.type, nullptr);
        for (const auto& row : rows) {
            hold(input, keyboard, row.held);
            // The length is given because `keys` is four characters without a terminating zero.
            const std::string at = std::string(keyboard.keys, 4) + " holding " + row.held;
            EXPECT_EQ(row.left, c->getValue(Controller::LeftTread)) << at;
            EXPECT_EQ(row.right, c->getValue(Controller::RightTread)) << at;
            EXPECT_EQ(row.steer, c->getValue(Controller::Steer)) << at;
            EXPECT_EQ(row.throttle, c->getValue(Controller::Throtle)) << at;
        }
    }
}

TEST(HardwareController, AltAndCtrlSilenceTheTreads) {
    ControlledGame game;
    FakeUserInput& input = game.useKeys();
    for (const Keyboard& keyboard : keyboards) {
        const std::shared_ptr<Controller> c = game.service->getController(keyboard.type, nullptr);
        for (int modifier : {IUserInput::KEY_RIGHT_CTRL, IUserInput::KEY_LEFT_CTRL, IUserInput::KEY_RIGHT_ALT,
                             IUserInput::KEY_LEFT_ALT}) {
            // Without a modifier "FL" gives 0, 1, 1 and 1, so a modifier that failed to silence
            // the keys would show in three of the four values.
            hold(input, keyboard, "FL");
            // Goes in after hold(), which empties the set. Each modifier is thus tried alone.
            input.held.insert(modifier);
            for (Controller::InputType tread :
                 {Controller::LeftTread, Controller::RightTread, Controller::Steer, Controller::Throtle})
                EXPECT_EQ(0.0f, c->getValue(tread)) << keyboard.keys[0] << " with " << modifier << ", " << tread;
        }
        // Shift is no such key.
        hold(input, keyboard, "F");
        input.held.insert(IUserInput::KEY_LEFT_SHIFT);
        EXPECT_EQ(1.0f, c->getValue(Controller::Throtle)) << keyboard.keys[0];
    }
}

TEST(HardwareController, WithoutUserInputEveryValueIsZero) {
    ControlledGame game;
    // The keys are held in the game's input, but useKeys() is not called, so the service never
    // learns of that input.
    game.input.hold({'u', 'w', '3', IUserInput::KEY_SPACE, IUserInput::KEY_RIGHT_SHIFT});
    for (const Keyboard& keyboard : keyboards) {
        const std::shared_ptr<Controller> c = game.service->getController(keyboard.type, nullptr);
        // Runs through the input types by number, from NoInput to Sin, so the ones that no key
        // drives are covered too.
        for (int i = Controller::NoInput; i <= Controller::Sin; ++i)
            EXPECT_EQ(0.0f, c->getValue(static_cast<Controller::InputType>(i))) << keyboard.keys[0] << " " << i;
    }
}

}  // namespace
