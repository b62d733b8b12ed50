/*
 * Tests the safe chat menu entry: a click inside it sends its code as the local player, and the
 * message comes back through ChatOutput as the phrase at that place in the tree. Hovering over a
 * closed entry opens it.
 */
#include "gui/chat/ChatWidget.h"

#include "gui/GuiTestSupport.h"
#include "gui/HudGame.h"
#include "gui/chat/ChatOutput.h"
#include "gui/chat/SafeChatTree.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace VNT;
using namespace VNT::test;

namespace {

// The fixed position lets the tests aim: (20, 20) falls inside the entry and (500, 500) outside.
// The code " 1" stands for the second top-level phrase.
struct Placed : ChatWidget {
    Placed() : ChatWidget("Hello", " 1") {}
    V3D::Vector2 getPosition() const override { return V3D::Vector2(10.0f, 10.0f); }
};

}  // namespace

TEST(ChatWidget, AClickSaysTheCode) {
    // "Hello" must be the second phrase, at index 1, to match the code of Placed.
    std::istringstream in("<r><utterance>A</utterance><utterance>Hello</utterance></r>");
    SafeChatTree::instance().install(SafeChatTree::read(in));
    HudGame game;
    auto output = make<ChatOutput>();
    output->setParent(game.game->getGuiRoot());
    auto widget = make<Placed>();
    widget->setParent(game.game->getGuiRoot());
    EXPECT_EQ("Hello", widget->getName());
    EXPECT_EQ(2, widget->handleInput(mouse(UserInputEvent::LEFT_BUTTON_UP, 20, 20)).code);
    ASSERT_EQ(1u, output->getLines().size());
    EXPECT_EQ("Hello", output->getLines()[0].message);
    EXPECT_EQ("Me", output->getLines()[0].name);
    // Outside its rectangle the menu entry's own handling answers.
    EXPECT_NE(2, widget->handleInput(mouse(UserInputEvent::LEFT_BUTTON_UP, 500, 500)).code);
    EXPECT_EQ(1u, output->getLines().size());
}

TEST(ChatWidget, WithoutALocalPlayerAClickSaysNothingAndDoesNotThrow) {
    HudGame game(false);
    auto output = make<ChatOutput>();
    output->setParent(game.game->getGuiRoot());
    auto widget = make<Placed>();
    widget->setParent(game.game->getGuiRoot());
    GuiResponse response;
    EXPECT_NO_THROW(response = widget->handleInput(mouse(UserInputEvent::LEFT_BUTTON_UP, 20, 20)));
    // The click is still taken with code 2 although there is nobody to speak for.
    EXPECT_EQ(2, response.code);
    EXPECT_TRUE(output->getLines().empty());
}

TEST(ChatWidget, HoverOpensTheSubphrases) {
    auto widget = make<ChatWidget>("A", " 0");
    // Setting the hover state does not store it as given: the entry goes straight to OPEN, while
    // CLOSED is kept as set.
    widget->setState(UnifiedWidget::CLOSED_HOVER);
    EXPECT_EQ(UnifiedWidget::OPEN, widget->getState());
    widget->setState(UnifiedWidget::CLOSED);
    EXPECT_EQ(UnifiedWidget::CLOSED, widget->getState());
}
