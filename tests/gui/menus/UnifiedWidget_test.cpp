/*
 * Checks menu entries that open a column of child entries. A click on an entry opens its submenu,
 * and a second click, a press elsewhere or a click on a child closes it again. The state read
 * through getState carries this from event to event: in these tests 0 is idle, 1 hovered, 2
 * pressed and 3 open. The order of press and release therefore matters in each sequence.
 */
#include "gui/menus/UnifiedWidget.h"

#include "gui/GuiTestSupport.h"
#include "gui/items/GuiRoot.h"
#include "gui/widgets/MenuItem.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// An entry placed at a fixed point that counts its state changes.
class Entry : public UnifiedWidget {
public:
    // The name doubles as the text that the entry draws.
    explicit Entry(V3D::Vector2 at) : at(at) { setName("Menu"); }
    V3D::Vector2 getPosition() const override { return at; }
    void onStateChanged() override { ++changes; }
    V3D::Vector2 at;
    int changes = 0;
};

class CountingVerb : public Verb {
public:
    CountingVerb(VerbContainer* c, const std::string& name) : Verb(c, name) {}
    void doIt(IDataState*) override { ++runs; }
    int runs = 0;
};

const int DOWN = UserInputEvent::LEFT_BUTTON_DOWN;
const int UP = UserInputEvent::LEFT_BUTTON_UP;
const int MOVE = UserInputEvent::MOUSE_MOVE;

}  // namespace

TEST(UnifiedWidget, SubmenuColumnStaysOnTheScreen) {
    ScreenSize screen(1024.0f, 768.0f);
    // Six entries of 28 make a column 168 high. At y 300 it starts three steps up, at 300 - 84 =
    // 216. At y 0 that would be -84, so it is held at 20. At y 740 it would run from 656 to 824,
    // past the bottom at 768, so it moves up to 496.
    struct Case {
        float y;
        int children;
        float firstY;
    } cases[] = {
        {300.0f, 6, 216.0f},  // centred on the entry in steps of 28
        {0.0f, 6, 20.0f},     // kept 20 pixels below the top
        {740.0f, 6, 496.0f},  // pulled up from the bottom
    };
    for (const Case& c : cases) {
        auto menu = make<Entry>(V3D::Vector2(10.0f, c.y));
        for (int i = 0; i < c.children; ++i)
            make<UnifiedWidget>()->setParent(menu.get());
        auto first = dynamic_cast<GuiItem*>(menu->getChildren()->front().get());
        auto second = dynamic_cast<GuiItem*>((*menu->getChildren())[1].get());
        EXPECT_EQ(first->getPosition(), V3D::Vector2(154.0f, c.firstY)) << c.y;
        EXPECT_EQ(second->getPosition(), V3D::Vector2(154.0f, c.firstY + 28.0f)) << c.y;
    }
}

TEST(UnifiedWidget, ClickOpensAndASecondClickCloses) {
    ScreenSize screen(1024.0f, 768.0f);
    auto menu = make<Entry>(V3D::Vector2(10.0f, 300.0f));
    // The second press leaves the state at 3, and it is the release that closes the menu. That
    // step is why six events cause only five state changes.
    struct Step {
        int type, x, y, code, state;
    } steps[] = {
        {MOVE, 20, 310, 1, 1}, {DOWN, 20, 310, 1, 2}, {UP, 20, 310, 1, 3},
        {DOWN, 20, 310, 1, 3}, {UP, 20, 310, 1, 1},   {MOVE, 500, 500, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(menu->handleInput(mouse(s.type, s.x, s.y)).code, s.code);
        EXPECT_EQ(menu->getState(), s.state);
    }
    EXPECT_EQ(menu->changes, 5);
}

TEST(UnifiedWidget, ClickOnAnEntryRunsItClosesTheMenusAndReportsCode2) {
    ScreenSize screen(1024.0f, 768.0f);
    // Declared before the root and the items so that it is destroyed after them, as the item's
    // verb is registered with it.
    VerbContainer container;
    auto* verb = new CountingVerb(&container, "Reset");
    auto root = make<GuiRoot>();
    auto menu = make<Entry>(V3D::Vector2(10.0f, 300.0f));
    menu->setParent(root.get());
    auto item = make<MenuItem>(verb, "Reset");
    item->setParent(menu.get());
    root->handleInput(mouse(DOWN, 20, 310));
    root->handleInput(mouse(UP, 20, 310));
    ASSERT_EQ(menu->getState(), 3);
    // The item's place follows from the menu's position, so it is asked for instead of being
    // written down as numbers.
    const V3D::Vector2 at = item->getPosition();
    EXPECT_EQ(root->handleInput(mouse(MOVE, at.x + 5, at.y + 5)).code, 1);
    EXPECT_EQ(item->getState(), 1);
    EXPECT_EQ(root->handleInput(mouse(DOWN, at.x + 5, at.y + 5)).code, 1);
    // The press on the child must not close the menu yet, or the release would no longer find the
    // item and the verb would not run.
    EXPECT_EQ(menu->getState(), 3);
    // Code 2 differs from the plain 1 of a taken event. It accompanies a finished choice: the verb
    // has run once and the whole menu is back to idle.
    EXPECT_EQ(root->handleInput(mouse(UP, at.x + 5, at.y + 5)).code, 2);
    EXPECT_EQ(verb->runs, 1);
    EXPECT_EQ(menu->getState(), 0);
}

TEST(UnifiedWidget, PressElsewhereClosesWithoutTakingIt) {
    ScreenSize screen(1024.0f, 768.0f);
    auto menu = make<Entry>(V3D::Vector2(10.0f, 300.0f));
    make<UnifiedWidget>()->setParent(menu.get());
    menu->handleInput(mouse(DOWN, 20, 310));
    menu->handleInput(mouse(UP, 20, 310));
    // Code 0 leaves the press free for whatever lies under the mouse, although the menu has
    // reacted to it by closing.
    EXPECT_EQ(menu->handleInput(mouse(DOWN, 900, 700)).code, 0);
    EXPECT_EQ(menu->getState(), 0);
}

TEST(UnifiedWidget, DrawsTheSubmenuOnlyWhileOpen) {
    ScreenSize screen(1024.0f, 768.0f);
    auto menu = make<Entry>(V3D::Vector2(10.0f, 300.0f));
    auto sub = make<UnifiedWidget>();
    sub->setName("Sub");
    sub->setParent(menu.get());
    RecordingAdorn closed;
    menu->render2d(&closed);
    EXPECT_EQ(closed.texts, (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(closed.rectColors, (std::vector<V3D::Color4>{V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f)}));
    // The press alone, without a release, already shows the submenu and turns the entry's backing
    // from white to grey.
    menu->handleInput(mouse(DOWN, 20, 310));
    RecordingAdorn open;
    menu->render2d(&open);
    EXPECT_EQ(open.texts, (std::vector<std::string>{"Menu", "Sub"}));
    EXPECT_EQ(open.rectColors[0], V3D::Color4(0.7f, 0.7f, 0.7f, 1.0f));
}
