/*
 * Covers ChatSession, which links a chat prompt to whichever data model is attached to it.
 * setDataModel places the session's ChatEnter item in that game's GUI, so the slash key there
 * calls the wake function, and send speaks as that game's local player. Attaching another game, or
 * destroying the session, must take the item out of the old one.
 */
#include "gui/chat/ChatSession.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/chat/ChatEnter.h"
#include "gui/chat/ChatOutput.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(ChatSession, SendsAsTheLocalPlayer) {
    HudGame game;
    auto output = make<ChatOutput>();
    output->setParent(game.game->getGuiRoot());
    ChatSession session([] {});
    EXPECT_FALSE(session.canSend());
    EXPECT_FALSE(session.send("hello")) << "no game";
    session.setDataModel(game.game);
    EXPECT_TRUE(session.canSend());
    // An empty text is refused even with a game attached, and leaves no line in the output.
    EXPECT_FALSE(session.send(""));
    EXPECT_TRUE(output->getLines().empty());
    EXPECT_TRUE(session.send("hello"));
    ASSERT_EQ(1u, output->getLines().size());
    EXPECT_EQ("hello", output->getLines()[0].message);
    EXPECT_EQ("Me", output->getLines()[0].name);
}

TEST(ChatSession, WithoutALocalPlayerNothingIsSent) {
    HudGame game(false);
    ChatSession session([] {});
    session.setDataModel(game.game);
    // canSend only tells that a game is attached. The missing local player shows up in send, which
    // returns false and leaves the history empty.
    EXPECT_TRUE(session.canSend());
    EXPECT_FALSE(session.send("hello"));
    EXPECT_TRUE(game.players->getChatHistory().empty());
}

TEST(ChatSession, TheSlashKeyFollowsTheAttachedGame) {
    HudGame first;
    HudGame second;
    int wakes = 0;
    {
        ChatSession session([&wakes] { ++wakes; });
        session.setDataModel(first.game);
        ASSERT_TRUE(session.getChatEnter());
        // The item goes into the overlay root where the game has one, otherwise into the ordinary
        // GUI root.
        EXPECT_EQ(first.game->getGuiRootOverlay() ? first.game->getGuiRootOverlay() : first.game->getGuiRoot(),
                  session.getChatEnter()->getParent());
        first.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
        EXPECT_EQ(1, wakes);
        session.setDataModel(second.game);
        first.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
        EXPECT_EQ(1, wakes) << "the first game no longer reacts";
        second.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
        EXPECT_EQ(2, wakes);
    }
    // The session ended with the block above, so the key reaches no ChatEnter and the count stays
    // at 2.
    second.game->processUserInput(key(UserInputEvent::KEY_DOWN, '/'));
    EXPECT_EQ(2, wakes) << "a destroyed session leaves nothing behind";
}

TEST(ChatSession, DetachingOutlivesTheOldGamesOwner) {
    std::weak_ptr<DataModel> gone;
    ChatSession session([] {});
    {
        HudGame game;
        session.setDataModel(game.game);
        // A weak pointer watches the game without keeping it alive, so after this block only the
        // session's own reference can do that.
        gone = game.game;
    }
    // The session still holds the closed game; moving on detaches safely.
    EXPECT_FALSE(gone.expired());
    // Attaching null detaches the item from the closed game and gives up the last reference, which
    // destroys the data model.
    session.setDataModel(nullptr);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(session.canSend());
}
