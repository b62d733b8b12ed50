/*
 * Checks that ChatEnter takes a press of the slash key and calls wakePrompt for it. Events are
 * first handed straight to handleInput, then sent through a data model whose GUI root holds the
 * item, so that the parent decides which game it listens to.
 */
#include "gui/chat/ChatEnter.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(ChatEnter, OnlyTheSlashKeyWakesThePrompt) {
    auto enter = make<ChatEnter>();
    int wakes = 0;
    EXPECT_EQ(0, enter->handleInput(key(UserInputEvent::KEY_DOWN, '/')).code) << "no prompt yet";
    enter->wakePrompt = [&wakes] { ++wakes; };
    // The last case carries the slash code in a mouse event, so the type has to be checked as well
    // as the key.
    struct Case {
        int type;
        int code;
        int taken;
    } cases[] = {
        {UserInputEvent::KEY_DOWN, '/', 1},         {UserInputEvent::KEY_UP, '/', 0},
        {UserInputEvent::KEY_DOWN, 'a', 0},         {UserInputEvent::KEY_DOWN, '?', 0},
        {UserInputEvent::LEFT_BUTTON_DOWN, '/', 0},
    };
    for (const Case& c : cases) {
        const int before = wakes;
        EXPECT_EQ(c.taken, enter->handleInput(key(c.type, c.code)).code) << c.type << " " << c.code;
        // The callback runs exactly once for a taken event and not at all for the others.
        EXPECT_EQ(before + c.taken, wakes);
    }
}

TEST(ChatEnter, InTheGuiRootItTakesTheSlashBeforeTheGame) {
    HudGame a;
    HudGame b;
    int wakesA = 0;
    auto enter = make<ChatEnter>();
    enter->wakePrompt = [&wakesA] { ++wakesA; };
    enter->setParent(a.game->getGuiRoot());
    a.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
    EXPECT_EQ(1, wakesA);
    // Moving the item to another game's GUI: the first no longer reacts.
    enter->setParent(b.game->getGuiRoot());
    a.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
    EXPECT_EQ(1, wakesA);
    // The same callback now answers for game b, so the count goes from 1 to 2.
    b.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
    EXPECT_EQ(2, wakesA);
}
