/*
 * Checks the layout arithmetic of the view against tables of sizes, without making a window. Each
 * row's size goes through the layout function, and the resulting rectangles are compared edge by
 * edge with the expected ones.
 */
#include "studio/frame/ViewLayout.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

bool same(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ViewLayout, GameWindowSharesTheViewWithTheToolboxAndChatBar) {
    struct Case {
        int width, height;
        bool toolbox, chat;
        win::RECT game, toolboxRect, chatRect;
    };
    // In the last row the view is lower than the chat bar's 20: the game's height stops at 0 and
    // the bar runs from 0 to 20, past the view's bottom at 10.
    const Case cases[] = {
        // Both side windows: 775 x 680 game, 225 x 700 toolbox at x 775,
        // 775 x 20 chat bar at y 680.
        {1000, 700, true, true, {0, 0, 775, 680}, {775, 0, 1000, 700}, {0, 680, 775, 700}},
        {1000, 700, false, false, {0, 0, 1000, 700}, {1000, 0, 1225, 700}, {0, 700, 1000, 720}},
        {1000, 700, true, false, {0, 0, 775, 700}, {775, 0, 1000, 700}, {0, 700, 775, 720}},
        // Narrower than the toolbox: the game window is 0 wide.
        {200, 700, true, true, {0, 0, 0, 680}, {0, 0, 225, 700}, {0, 680, 0, 700}},
        {200, 10, false, true, {0, 0, 200, 0}, {200, 0, 425, 10}, {0, 0, 200, 20}},
    };
    for (const Case& c : cases) {
        const ViewLayout l = layoutView(c.width, c.height, c.toolbox, c.chat);
        EXPECT_TRUE(same(l.game, c.game)) << c.width << "x" << c.height;
        // A hidden bar's rectangle stands in the table but is not compared.
        if (c.toolbox)
            EXPECT_TRUE(same(l.toolbox, c.toolboxRect)) << c.width << "x" << c.height;
        if (c.chat)
            EXPECT_TRUE(same(l.chatBar, c.chatRect)) << c.width << "x" << c.height;
    }
}

TEST(ViewLayout, HelpPopupSitsInsideTheGameWindow) {
    struct Case {
        int width, height;
        win::RECT popup;
    };
    // The right edge is half the width less 12 (800 gives 388, 1280 gives 628). The bottom is 36
    // above the view's at height 300 (264), but stays at 468 for both 600 and 1024.
    const Case cases[] = {
        {800, 600, {12, 12, 388, 468}},
        {800, 300, {12, 12, 388, 264}},
        {1280, 1024, {12, 12, 628, 468}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(helpPopupRect(c.width, c.height), c.popup)) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace VNT
