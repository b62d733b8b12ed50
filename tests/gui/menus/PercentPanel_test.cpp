/*
 * Checks that a panel's offset is a percentage of the 4:3 box but is measured from the edges of
 * the screen.
 */
#include "gui/menus/PercentPanel.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(PercentPanel, OffsetInPercentOfTheBox) {
    ScreenSize screen(1024.0f, 768.0f);
    // The box is 1021.44 by 768, so 2 percent is 20.4288 and 26 percent is 199.68; from the bottom
    // that is 768 - 199.68 = 568.32. Unknown anchors give 0.
    struct Case {
        int xAnchor, yAnchor;
        V3D::Vector2 at;
    } cases[] = {
        {2, 1, {20.4288f, 568.32f}},
        {3, 0, {1024.0f - 20.4288f, 199.68f}},
        {8, 8, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        auto panel = make<PercentPanel>(c.xAnchor, c.yAnchor, 2.0f, 26.0f);
        const V3D::Vector2 p = panel->getPosition();
        EXPECT_FLOAT_EQ(p.x, c.at.x) << c.xAnchor;
        EXPECT_FLOAT_EQ(p.y, c.at.y) << c.yAnchor;
    }
}
