/*
 * Checks where a panel lands on the screen for each pair of anchors, given its margin and the size
 * of its content.
 */
#include "gui/menus/RelativePanel.h"

#include "gui/GuiTestSupport.h"
#include "gui/menus/MenuSpacer.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(RelativePanel, PlacedAgainstTheScreen) {
    ScreenSize screen(1024.0f, 768.0f);
    // With 310 by 500 of content, right and bottom give 1024 - 310 - 50 = 664 and 768 - 500 - 40 =
    // 228. Centring halves those same values, to 332 and 114, and unknown anchors give 0.
    struct Case {
        int xAnchor, yAnchor;
        V3D::Vector2int16 margin;
        V3D::Vector2 at;
    } cases[] = {
        {3, 1, {50, 40}, {664.0f, 228.0f}},
        {2, 0, {50, 40}, {50.0f, 40.0f}},
        {4, 4, {50, 40}, {332.0f, 114.0f}},  // not exactly centred with a margin
        {7, 9, {50, 40}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        RelativePanel::Description d;
        d.xAnchor = c.xAnchor;
        d.yAnchor = c.yAnchor;
        d.margin = c.margin;
        auto panel = make<RelativePanel>(d);
        make<MenuSpacer>(310.0f, 500.0f)->setParent(panel.get());
        EXPECT_EQ(panel->getName(), "RelativePanel");
        EXPECT_EQ(panel->getPosition(), c.at) << c.xAnchor << "," << c.yAnchor;
    }
}
