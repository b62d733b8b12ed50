/*
 * Checks how a GuiRoot hands input to its children, how items place and draw text, and how a
 * running game offers a click to the GUI before the world. The Routing tests share two overlapping
 * probes that write what reaches them to one log, as name:event code or name:lose. The hover child
 * is kept between events, so tests that need one first move the mouse, clear the log and then look
 * only at what the next event adds.
 */
#include "gui/items/GuiItem.h"

#include "gui/GuiTestSupport.h"
#include "gui/items/GuiRoot.h"
#include "gui/menus/TextDisplay.h"
#include "gui/widgets/VerbWidget.h"
#include "world/model/DataModel.h"
#include "world/model/Verb.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Item a covers x 0 to 100 and b covers x 50 to 150, both with y 0 to 50, so x 50 to 100 belongs
// to both. The order of the setParent calls matters, because a must be the earlier child.
struct Routing : testing::Test {
    Routing() {
        root = make<GuiRoot>();
        first = make<ProbeItem>("a", 0.0f, 0.0f, 100.0f, 50.0f);
        second = make<ProbeItem>("b", 50.0f, 0.0f, 100.0f, 50.0f);
        first->log = second->log = &log;
        first->setParent(root.get());
        second->setParent(root.get());
    }
    // Declared first: the items report to it until the root is gone.
    std::vector<std::string> log;
    std::shared_ptr<GuiRoot> root;
    std::shared_ptr<ProbeItem> first;
    std::shared_ptr<ProbeItem> second;
};

}  // namespace

TEST_F(Routing, BothFarEdgesAreInside) {
    // (100, 50) lies on the far corner of a and still counts as inside; one pixel further down
    // misses both items. In the same way 150 is the right edge of b and 151 is outside.
    struct Case {
        int x, y, code;
    } cases[] = {{100, 50, 1}, {100, 51, 0}, {0, 0, 1}, {150, 25, 1}, {151, 25, 0}};
    for (const Case& c : cases) {
        GuiResponse r = root->handleInput(mouse(UserInputEvent::MOUSE_MOVE, c.x, c.y));
        EXPECT_EQ(r.code, c.code) << c.x << "," << c.y;
    }
}

TEST_F(Routing, EarlierChildTakesOverlapAlthoughDrawnBelow) {
    // x 75 lies in both items. The log then holds a's entry alone, so b is not even asked once a
    // has taken the press.
    GuiResponse r = root->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 75, 10));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(root->getHoverChild(), first.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a:3"}));
}

TEST_F(Routing, IdleIsDeclinedAndKeepsTheHoverChild) {
    root->handleInput(mouse(UserInputEvent::MOUSE_MOVE, 120, 10));
    ASSERT_EQ(root->getHoverChild(), second.get());
    log.clear();
    // The point is inside b, yet the idle event is offered to neither item, so the log stays
    // empty.
    EXPECT_EQ(root->handleInput(mouse(UserInputEvent::MOUSE_IDLE, 120, 10)).code, 0);
    EXPECT_EQ(root->getHoverChild(), second.get());
    EXPECT_TRUE(log.empty());
}

TEST_F(Routing, DecliningHoverChildLosesHoverAndAnotherTakesTheEvent) {
    root->handleInput(mouse(UserInputEvent::MOUSE_MOVE, 120, 10));
    log.clear();
    // (20, 10) is in a only. The hover child b is still asked first, declines, is told that it
    // lost the hover, and only then is a asked.
    GuiResponse r = root->handleInput(mouse(UserInputEvent::MOUSE_MOVE, 20, 10));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(root->getHoverChild(), first.get());
    EXPECT_EQ(log, (std::vector<std::string>{"b:5", "b:lose", "a:5"}));
}

TEST_F(Routing, KeyEventsGoToTheHoverChildFirstThenTheOthers) {
    second->takeAll = true;
    root->handleInput(mouse(UserInputEvent::MOUSE_MOVE, 120, 10));
    log.clear();
    // The hover stays on b while b stops taking everything, so the key is offered to b first,
    // declined, and passed on to a.
    second->takeAll = false;
    first->takeAll = true;
    GuiResponse r = root->handleInput(key(UserInputEvent::KEY_DOWN, 'w'));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:10", "b:lose", "a:10"}));
}

TEST_F(Routing, RemovingTheHoverChildTellsItFirst) {
    root->handleInput(mouse(UserInputEvent::MOUSE_MOVE, 120, 10));
    log.clear();
    // The fixture still owns b after this call, but the root has to drop its hover pointer, or it
    // would go on routing events to an item that is no longer its child.
    second->setParent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:lose"}));
    EXPECT_EQ(root->getHoverChild(), nullptr);
}

TEST_F(Routing, RootReportsTakenEventsToTheDataModelAndTakesTheViewSize) {
    // Starting from 0 by 0 shows that the size read below came with the event.
    ScreenSize screen(0.0f, 0.0f);
    UserInputEvent e = mouse(UserInputEvent::LEFT_BUTTON_DOWN, 10, 10);
    e.viewWidth = 1024;
    e.viewHeight = 768;
    EXPECT_TRUE(root->processInput(e).handled);
    EXPECT_EQ(GuiScreen::width, 1024.0f);
    EXPECT_EQ(GuiScreen::height, 768.0f);
    EXPECT_FALSE(root->processInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 500, 500)).handled);
}

TEST(GuiItem, OnlyGuiItemsMayBeChildrenAndNothingIsSaved) {
    auto item = make<GuiItem>();
    EXPECT_EQ(item->getName(), "Unnamed GuiItem");
    EXPECT_TRUE(item->getClassName().toString().empty());
    EXPECT_TRUE(item->askAddChild(make<TextDisplay>("t", "x").get()));
    EXPECT_FALSE(item->askAddChild(make<Instance>().get()));
    EXPECT_EQ(item->savedForm(), Instance::SavedForm::Nothing);
}

TEST(GuiItem, TextIsPlacedByAlignment) {
    ScreenSize screen(800.0f, 600.0f);
    auto root = make<GuiRoot>();
    auto text = make<ProbeItem>("t", 100.0f, 20.0f, 200.0f, 40.0f);
    RecordingAdorn adorn;
    // The item spans x 100 to 300 and y 20 to 60. Alignment 0 ends 20 inside the right edge (300 -
    // 20 = 280), 1 starts 20 inside the left edge (100 + 20 = 120), 2 takes the middle at 200, and
    // the unknown 7 is treated like 1. The height is the middle, 40, for each of them.
    struct Case {
        int align;
        float x;
    } cases[] = {{0, 280.0f}, {1, 120.0f}, {2, 200.0f}, {7, 120.0f}};
    for (const Case& c : cases) {
        adorn.textPositions.clear();
        text->drawText(&adorn, "hi", V3D::Color4(), V3D::Color4(), c.align);
        ASSERT_EQ(adorn.textPositions.size(), 1u);
        EXPECT_FLOAT_EQ(adorn.textPositions[0].x, c.x) << c.align;
        EXPECT_FLOAT_EQ(adorn.textPositions[0].y, 40.0f);
    }
    adorn.texts.clear();
    text->drawText(&adorn, "", V3D::Color4(), V3D::Color4(), 1);
    EXPECT_TRUE(adorn.texts.empty());
}

TEST(GuiRoot, DrawsChildrenInOrderAndTakesTheAdornSize) {
    ScreenSize screen(0.0f, 0.0f);
    auto root = make<GuiRoot>();
    auto a = make<TextDisplay>("a", "first");
    auto b = make<TextDisplay>("b", "second");
    a->setParent(root.get());
    b->setParent(root.get());
    RecordingAdorn adorn;
    root->render2d(&adorn);
    EXPECT_EQ(adorn.texts, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(GuiScreen::width, 800.0f);
    EXPECT_EQ(GuiScreen::height, 600.0f);
    EXPECT_EQ(root->getSize().x, 800.0f);
}

namespace {

class CountingVerb : public Verb {
public:
    CountingVerb(VerbContainer* c, const std::string& name) : Verb(c, name) {}
    void doIt(IDataState*) override { ++runs; }
    int runs = 0;
};

}  // namespace

TEST(GuiRoot, AClickOnAButtonIsTakenByTheGuiBeforeTheWorld) {
    auto game = DataModel::create(false);
    {
        // The lock is held while the tree is changed and input is processed; the inner block
        // releases it before the game is closed.
        DataModel::Lock lock(game);
        auto* root = dynamic_cast<GuiRoot*>(game->getGuiRoot());
        ASSERT_NE(root, nullptr);
        ASSERT_NE(dynamic_cast<GuiRoot*>(game->getGuiRootOverlay()), nullptr);
        auto* verb = new CountingVerb(game.get(), "Jump");
        auto button = make<VerbWidget>(verb);
        button->setParent(root);
        // runs is a running total: the click at (500, 300) misses the button and leaves it at 1,
        // and the next hit makes it 2.
        struct Case {
            int x, y;
            int runs;
            bool gui;
        } cases[] = {{50, 10, 1, true}, {500, 300, 1, false}, {100, 24, 2, true}};
        for (const Case& c : cases) {
            UserInputEvent down = mouse(UserInputEvent::LEFT_BUTTON_DOWN, c.x, c.y);
            down.viewWidth = 800;
            down.viewHeight = 600;
            UserInputEvent up = down;
            up.type = UserInputEvent::LEFT_BUTTON_UP;
            game->processUserInput(down);
            // Looked at between press and release, because the press already decides whether the
            // GUI has the capture. The verb's count is read after the release.
            EXPECT_EQ(game->isInputCaptureOutsideWorkspace(), c.gui) << c.x << "," << c.y;
            game->processUserInput(up);
            EXPECT_EQ(verb->runs, c.runs) << c.x << "," << c.y;
        }
    }
    DataModel::close(game, false);
    // The size is static and would otherwise carry over into the tests that run after this one.
    GuiScreen::setSize(0.0f, 0.0f);
}
