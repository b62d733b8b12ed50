/*
 * Checks the colour grid, the colour button and the colour split button, both as bare controls and
 * on a live bar. LoneGrid serves geometry, keys and tips, which need no window, while ColorFrame
 * builds a bar whose split button opens a menu with the grid in it. Input goes in as direct calls
 * or a scripted click, and results are read from the selected cell, the site's commands or painted
 * pixels. The grid has 40 cells, eight to a row, numbered from 0 at the top left.
 */
#include "toolkit/commandbars/controls/ControlColor.h"

#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/StandardColors.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/tips/ToolInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

// Expected at cell 25 of the grid, which is row 3, column 1, since 3 * 8 + 1 = 25.
constexpr COLORREF kGold = RGB(255, 204, 0);

// A tool bar with a colour split button (id 400) whose popup holds the
// colour grid and an "Automatic" colour button (id 401).
struct ColorFrame : BarOnSite {
    ColorFrame() {
        registerToolkitCommon();
        popup = new CSTKControlPopupColor;
        bar->GetControls()->Add(popup);
        popup->SetID(400);
        popup->SetCaption("Fill");
        CSTKPopupBar* menu = CSTKPopupBar::CreatePopupBar(&bars);
        grid = static_cast<CSTKControlColorSelector*>(menu->GetControls()->Add(new CSTKControlColorSelector));
        // The same id as the split button, so a colour picked in the grid reaches the site as
        // command 400, while the "Automatic" button reports under its own id.
        grid->SetID(400);
        automatic = static_cast<CSTKControlButtonColor*>(menu->GetControls()->Add(new CSTKControlButtonColor));
        automatic->SetID(401);
        automatic->SetCaption("Automatic");
        automatic->SetColor(RGB(0, 0, 0));
        popup->SetCommandBar(menu);
        layout();
    }
    ~ColorFrame() { CSTKMouseManager::Instance().SendTrackLostAll(); }

    CSTKControlPopupColor* popup = nullptr;
    CSTKControlColorSelector* grid = nullptr;
    CSTKControlButtonColor* automatic = nullptr;
};

// A grid alone at the origin (geometry and keys need no bar).
struct LoneGrid {
    LoneGrid() {
        registerToolkitCommon();
        // Room for eight by five cells of 18 pixels inside a 2-pixel margin: 2 + 8 * 18 + 2 = 148
        // and 2 + 5 * 18 + 2 = 94.
        grid->SetRect(RECT{0, 0, 148, 94});
    }
    // This grid was not added to any control collection, so the fixture gives back the reference
    // itself.
    ~LoneGrid() { grid->InternalRelease(); }
    CSTKControlColorSelector* grid = new CSTKControlColorSelector;
};

TEST(ControlColorSelector, ArrowsMoveOverTheGridAndLeaveItsEdgesToTheBar) {
    struct Case {
        int start;
        UINT key;
        int expected;
        // The return value of the key hook: 1 when the grid used the key, 0 when it is left to the
        // bar.
        int handled;
    };
    // Up and Down step by a row of eight: 31 + 8 = 39 is the last cell, but 35 + 8 = 43 is past
    // it, so the selection stays at 35 and the key is not taken.
    for (const Case c :
         {Case{31, VK_DOWN, 39, 1}, Case{35, VK_DOWN, 35, 0}, Case{8, VK_UP, 0, 1}, Case{7, VK_UP, 7, 0},
          Case{0, VK_LEFT, 0, 0}, Case{10, VK_LEFT, 9, 1}, Case{39, VK_RIGHT, 39, 0}, Case{10, VK_RIGHT, 11, 1},
          Case{20, VK_HOME, 0, 1}, Case{20, VK_END, 39, 1}, Case{20, 'A', 20, 0}}) {
        LoneGrid lone;
        lone.grid->SetSelectedState(1);
        lone.grid->SetSelectedItem(c.start);
        EXPECT_EQ(lone.grid->OnHookKeyDown(c.key, 0), c.handled) << c.start << " key " << c.key;
        EXPECT_EQ(lone.grid->GetSelectedItem(), c.expected) << c.start << " key " << c.key;
    }
    // Keys reach only a selected grid.
    LoneGrid lone;
    lone.grid->SetSelectedItem(31);
    EXPECT_EQ(lone.grid->OnHookKeyDown(VK_DOWN, 0), 0);
    EXPECT_EQ(lone.grid->GetSelectedItem(), 31);
}

TEST(ControlColorSelector, EnteringByKeyboardFromAboveSelectsBlackFromBelowWhite) {
    struct Case {
        // The value given to OnSetSelected: 2 enters at the first cell, 3 at the last, and 0
        // leaves the grid.
        int how;
        int cell;
        const char* name;
    };
    for (const Case c : {Case{2, 0, "Black"}, Case{3, 39, "White"}}) {
        LoneGrid lone;
        lone.grid->OnSetSelected(c.how);
        ASSERT_EQ(lone.grid->GetSelectedItem(), c.cell);
        EXPECT_STREQ(STKStandardColors()[c.cell].strName, c.name);
        // Leaving clears the cell.
        lone.grid->OnSetSelected(0);
        EXPECT_EQ(lone.grid->GetSelectedItem(), -1);
    }
}

TEST(ControlColorSelector, CellsAndTheirTipsFollowTheGridGeometry) {
    LoneGrid lone;
    struct Case {
        POINT point;
        int cell;
    };
    // Cell 0 covers pixels 2 to 19, so 20 already belongs to the next column and row: 1 * 8 + 1 =
    // 9. For (145, 91) the column is 143 / 18 = 7 and the row 89 / 18 = 4, giving 4 * 8 + 7 = 39.
    // Points in the margin or outside give -1.
    for (const Case c : {Case{POINT{2, 2}, 0}, Case{POINT{19, 19}, 0}, Case{POINT{20, 20}, 9}, Case{POINT{145, 91}, 39},
                         Case{POINT{1, 1}, -1}, Case{POINT{148, 10}, -1}, Case{POINT{-5, 10}, -1}})
        EXPECT_EQ(lone.grid->HitTest(c.point), c.cell) << c.point.x << "," << c.point.y;
    const RECT cell = lone.grid->GetItemRect(21);
    STKToolInfo info;
    info.cbSize = sizeof info;
    // The id returned for the tip is 9900 plus the cell, here 9900 + 21, so each cell counts as a
    // tool of its own.
    EXPECT_EQ(lone.grid->OnToolHitTest(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}, &info), 9921);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Light Blue");
    EXPECT_EQ(info.rect.left, cell.left);
    // The tip text is an allocated copy that the caller owns and has to free.
    std::free(info.lpszText);
    STKToolInfo none;
    EXPECT_EQ(lone.grid->OnToolHitTest(POINT{200, 200}, &none), -1);
}

TEST(ControlColorSelector, TheCurrentColoursCellIsDrawnCheckedWithoutTheMouse) {
    uitest::Screen screen;
    ColorFrame frame;
    ASSERT_EQ(CSTKControlColorSelector::FindColor(kGold), 25);
    ASSERT_TRUE(frame.popup->OnSetPopup(TRUE));
    CSTKCommandBar* menu = frame.popup->GetCommandBar();
    const RECT cell = frame.grid->GetItemRect(25);
    // The frame ring around the colour square, inside the cell.
    const auto ring = [&] {
        // RDW_UPDATENOW paints before the call returns; without it the snapshot could still show
        // the state before SetColor.
        RedrawWindow(menu->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return uitest::Screen::snapshot(menu->GetSafeHwnd()).pixel(cell.left + 1, cell.top + 1);
    };
    // Taken before any colour is set, as the reference for both the checked and the cleared state.
    const std::uint32_t plain = ring();
    frame.grid->SetColor(kGold);
    EXPECT_NE(ring(), plain);
    frame.grid->SetColor(kSTKNoColor);
    EXPECT_EQ(ring(), plain);
}

TEST(ControlColorSelector, AClickOnACellTakesItsColourAndTellsTheOwner) {
    uitest::Screen screen;
    ColorFrame frame;
    ASSERT_TRUE(frame.popup->OnSetPopup(TRUE));
    CSTKCommandBar* menu = frame.popup->GetCommandBar();
    const RECT cell = frame.grid->GetItemRect(25);
    screen.script().click(menu->GetSafeHwnd(), POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    screen.run();
    EXPECT_EQ(frame.grid->GetColor(), kGold);
    ASSERT_FALSE(frame.site.commands.empty());
    EXPECT_EQ(frame.site.commands.back(), 400);
    EXPECT_FALSE(menu->IsVisible());
}

TEST(ControlColorButtons, TheColourButtonIsAFullWidthRowAndThePopupShowsItsColourStrip) {
    uitest::Screen screen;
    ColorFrame frame;
    EXPECT_EQ(frame.popup->GetType(), stkControlSplitButtonPopup);
    EXPECT_EQ(frame.automatic->GetStyle(), stkButtonCaption);
    // As wide as the grid rectangle in LoneGrid, so the button fills a whole row of the menu.
    EXPECT_EQ(frame.automatic->GetSize(nullptr).cx, 148);
    EXPECT_GE(frame.automatic->GetSize(nullptr).cy, 23);
    // Until a colour is set the strip has no extent.
    EXPECT_EQ(frame.popup->GetColorStripRect().right, 0);
    frame.popup->SetColor(RGB(255, 0, 0));
    const RECT strip = frame.popup->GetColorStripRect();
    ASSERT_GT(strip.bottom, strip.top);
    const SIZE icon = frame.popup->GetIconSizeOrBar();
    // Integer division: an icon 16 pixels high would get a strip of 3.
    EXPECT_EQ(strip.bottom - strip.top, icon.cy / 5);
    RedrawWindow(frame.bar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const PixelBuffer pixels = uitest::Screen::snapshot(frame.bar->GetSafeHwnd());
    EXPECT_EQ(pixels.pixel((strip.left + strip.right) / 2, strip.top), pixelFromColor(RGB(255, 0, 0)));
}

}  // namespace
