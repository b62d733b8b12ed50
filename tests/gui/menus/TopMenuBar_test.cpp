/*
 * Checks how a menu bar sizes itself around its children, lines them up, takes clicks and paints
 * its backing. The bar has no size of its own: the spacers put into it decide its extent, and so
 * also which clicks can hit it.
 */
#include "gui/menus/TopMenuBar.h"

#include "gui/GuiTestSupport.h"
#include "gui/items/GuiRoot.h"
#include "gui/menus/MenuSpacer.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// A panel whose children are two spacers of the given sizes.
template <class Panel>
void fill(Panel& panel, V3D::Vector2 a, V3D::Vector2 b) {
    make<MenuSpacer>(a.x, a.y)->setParent(&panel);
    make<MenuSpacer>(b.x, b.y)->setParent(&panel);
}

// Gives null for a child that is not a GuiItem; the index must be within the existing children.
GuiItem* child(Instance& parent, std::size_t i) { return dynamic_cast<GuiItem*>((*parent.getChildren())[i].get()); }

}  // namespace

TEST(TopMenuBar, RowAndColumnLayout) {
    // The spacers are 100 by 20 and 50 by 30. A row adds the widths and takes the larger height,
    // so the first one is centred at (30 - 20) / 2 = 5. A column does the reverse, with the second
    // at (100 - 50) / 2 = 25. An unknown orientation leaves the size at 0, and centring 100 in 0
    // gives -50.
    struct Case {
        int orientation;
        V3D::Vector2 size, first, second;
    } cases[] = {
        {0, {150.0f, 30.0f}, {0.0f, 5.0f}, {100.0f, 0.0f}},
        {1, {100.0f, 50.0f}, {0.0f, 0.0f}, {25.0f, 20.0f}},
        {5, {0.0f, 0.0f}, {-50.0f, 0.0f}, {-25.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        auto root = make<GuiRoot>();
        auto bar = make<TopMenuBar>("bar", c.orientation, false);
        bar->setParent(root.get());
        fill(*bar, V3D::Vector2(100.0f, 20.0f), V3D::Vector2(50.0f, 30.0f));
        EXPECT_EQ(bar->getSize(), c.size) << c.orientation;
        EXPECT_EQ(child(*bar, 0)->getPosition(), c.first) << c.orientation;
        EXPECT_EQ(child(*bar, 1)->getPosition(), c.second) << c.orientation;
    }
}

TEST(TopMenuBar, OnlyAPaintedBarTakesClicksOnItsBackground) {
    for (bool translucent : {false, true}) {
        auto root = make<GuiRoot>();
        auto bar = make<TopMenuBar>("bar", 0, translucent);
        bar->setParent(root.get());
        make<MenuSpacer>(100.0f, 20.0f)->setParent(bar.get());
        // The point is over the spacer, which does not take the press itself, so the answer
        // depends on the bar alone.
        EXPECT_EQ(root->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 50, 10)).code, translucent ? 1 : 0);
        EXPECT_EQ(root->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 150, 10)).code, 0);
        EXPECT_EQ(root->handleInput(key(UserInputEvent::KEY_DOWN, 'a')).code, 0);
        // Once hidden, even a painted bar must let the press through.
        bar->setVisible(false);
        EXPECT_EQ(root->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 50, 10)).code, 0);
    }
}

TEST(TopMenuBar, PaintsItsBackingOnlyWhenNotClear) {
    ScreenSize screen(800.0f, 600.0f);
    for (bool translucent : {false, true}) {
        auto bar = make<TopMenuBar>("bar", 0, translucent);
        make<MenuSpacer>(100.0f, 20.0f)->setParent(bar.get());
        RecordingAdorn adorn;
        bar->render2d(&adorn);
        EXPECT_EQ(adorn.rects.size(), translucent ? 1u : 0u);
    }
}
