/*
 * Checks the screen size that GUI layout is computed from. Percentages are taken of a box of about
 * 4:3 fitted into the screen, font sizes shrink and grow with the screen, and events may update
 * the stored size.
 */
#include "gui/items/GuiScreen.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(GuiScreen, PercentOfTheFourByThreeBox) {
    struct Case {
        float w, h;
        float boxW, boxH;
    } cases[] = {
        {1024.0f, 768.0f, 1021.44f, 768.0f},  // exactly 4:3 takes the height, times 1.33
        {1280.0f, 1024.0f, 1280.0f, 960.0f},  // taller: the full width
        {1920.0f, 1080.0f, 1436.4f, 1080.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},  // before the first frame
    };
    for (const Case& c : cases) {
        ScreenSize screen(c.w, c.h);
        // 100 percent in both directions yields the box itself: at 1920 by 1080 the width is 1080
        // * 1.33 = 1436.4, and at 1280 by 1024 the height is 1280 * 0.75 = 960.
        const V3D::Vector2 p = GuiScreen::percentToPixels(V3D::Vector2(100.0f, 100.0f));
        EXPECT_FLOAT_EQ(p.x, c.boxW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(p.y, c.boxH) << c.w << "x" << c.h;
    }
}

TEST(GuiScreen, ScaledFontSize) {
    // Sizes are meant for a height of 768: 12 * 600 / 768 = 9.375 gives 9, and 10 * 1080 / 768 =
    // 14.06 gives 14.
    struct Case {
        float w, h;
        int size, scaled;
    } cases[] = {{1024.0f, 768.0f, 12, 12}, {800.0f, 600.0f, 12, 9}, {0.0f, 0.0f, 12, 0}, {1920.0f, 1080.0f, 10, 14}};
    for (const Case& c : cases) {
        ScreenSize screen(c.w, c.h);
        EXPECT_EQ(GuiScreen::scaledFontSize(c.size), c.scaled) << c.w << "x" << c.h;
    }
}

TEST(GuiScreen, EventsWithoutAViewSizeLeaveTheSize) {
    ScreenSize screen(640.0f, 480.0f);
    GuiScreen::setFromView(0, 0);
    EXPECT_EQ(GuiScreen::width, 640.0f);
    GuiScreen::setFromView(1024, 768);
    EXPECT_EQ(GuiScreen::height, 768.0f);
}
