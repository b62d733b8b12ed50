/*
 * Tests the colour selector and its popup form through what they lay out, paint and report. A
 * selector is created with a style, a current and a default colour; its cells are then picked by
 * index, by key or by mouse, and the listeners record which notification arrives with which colour
 * and parameter. The list of recent colours, the theme number and the mouse hook target are shared
 * by the whole process, so the fixture clears the list and the tests check or restore the others.
 * Popups add their own concerns: closing, screen position, frame and activation.
 */
#include "toolkit/controls/color/ColorSelectorCtrl.h"

#include "toolkit/common/system/MouseHookTarget.h"
#include "toolkit/controls/theme/ThemeManager.h"
#include "toolkit/common/color/ColorManager.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include "toolkit/controls/ZOrder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Records the colour notifications it hears, in order.
class ColorListener : public CWnd {
public:
    // The check is a numeric range, so it relies on the colour notifications lying between these
    // two constants. The colour travels in wParam and the caller's own parameter in lParam.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= COLOR_NOTIFY_SAMECOLOR && message <= COLOR_NOTIFY_NOFILL)
            heard.push_back({message, static_cast<COLORREF>(wParam), lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Heard {
        UINT message;
        COLORREF color;
        LPARAM param;
    };
    std::vector<Heard> heard;
    // Drops colours and parameters, for tests that compare the order of messages alone.
    std::vector<UINT> messages() const {
        std::vector<UINT> m;
        for (const Heard& h : heard)
            m.push_back(h.message);
        return m;
    }
};

// "More Colors..." answers a scripted colour instead of running the dialog.
class ScriptedSelector : public CSTColorSelectorCtrl {
public:
    COLORREF answer = 0;
    BOOL ok = TRUE;

protected:
    // The answer is handed out even when the dialog counts as cancelled; the return value alone
    // tells the two apart.
    BOOL RunColorDialog(COLORREF* chosen) override {
        *chosen = answer;
        return ok;
    }
};

struct Selectors {
    Selectors() {
        owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        // Recent colours outlive a selector, so a list left by an earlier test would add cells
        // here and shift the indexes. The destructor clears it again for the tests that follow.
        STColorRecentList().clear();
    }
    ~Selectors() { STColorRecentList().clear(); }
    uitest::Screen screen;
    ColorListener owner;
};

constexpr RECT kAnchor{10, 10, 100, 30};

TEST(ColorSelector, LayoutFollowsTheStyle) {
    Selectors f;
    // Cells are 18 pixels high in rows of eight, so 16 colours take two rows and 40 take five. The
    // top button adds 27, which gives 27 + 36 + 22 = 85 in the first case and 27 + 90 + 27 = 144
    // in the fourth. The top button also moves the swatches up by one index: red is 10 without it
    // and 11 with it. A colour found in no table selects the "More Colors..." cell, or nothing if
    // that cell is absent.
    const struct {
        DWORD style;
        COLORREF current;
        int cells;
        int height;    // the window's, margins 0
        int selected;  // the selected cell, -1 none
    } cases[] = {
        {0, RGB(255, 0, 0), 17, 27 + 2 * 18 + 22, 11},  // top button + 16
        {ColorStyleNoTopButton, RGB(255, 0, 0), 16, 2 * 18 + 22, 10},
        {ColorStyleExtended, STColorDefault, 41, 27 + 5 * 18, 0},  // the top button shows default
        {ColorStyleExtended | ColorStyleMoreColors, RGB(1, 2, 3), 42, 27 + 5 * 18 + 27, 41},
        {ColorStyleNoFill | ColorStyleNoTopButton | ColorStyleExtended, RGB(1, 2, 3), 40, 5 * 18, -1},
    };
    for (const auto& c : cases) {
        CSTColorSelectorCtrl selector;
        ASSERT_TRUE(selector.Create(kAnchor, &f.owner, c.style, c.current, STColorDefault));
        RECT r{};
        selector.GetWindowRect(&r);
        EXPECT_EQ(r.bottom - r.top, c.height) << c.style;
        // The width comes from eight columns, 144 pixels, not from the anchor, which is 90 wide.
        EXPECT_EQ(r.right - r.left, 8 * 18) << c.style;
        ASSERT_EQ(static_cast<int>(selector.GetCells().size()), c.cells) << c.style;
        // Keeps the last selected index and a count, so a second selected cell cannot hide behind
        // the right index.
        int selected = -1;
        int count = 0;
        for (const STColorCell& cell : selector.GetCells())
            if (cell.selected) {
                selected = cell.index;
                ++count;
            }
        EXPECT_EQ(selected, c.selected) << c.style;
        EXPECT_LE(count, 1);
    }
    // The 16-colour table keeps its reused names: Lime is pure green, Aqua
    // pure cyan.
    EXPECT_EQ(STColorTable16()[12].color, RGB(0, 255, 0));
    EXPECT_EQ(STColorTable16()[12].nameId, 9918u);
    EXPECT_EQ(STColorTable40()[18].nameId, 9918u);
    EXPECT_EQ(STColorTable16()[13].nameId, 9920u);
    EXPECT_FALSE(CSTColorSelectorCtrl().Create(kAnchor, nullptr, 0, 0, 0)) << "no owner";

    // The theme follows the manager's number; a child answers activation by
    // default, a popup never takes it.
    CSTThemeManager::Instance().SetTheme(1);
    CSTColorSelectorCtrl themed;
    ASSERT_TRUE(themed.Create(kAnchor, &f.owner, 0, 0, 0));
    ASSERT_NE(themed.GetThemeStyle(), nullptr);
    EXPECT_EQ(themed.GetThemeStyle()->m_nThemeKind, 1);
    EXPECT_NE(themed.SendMessage(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    CSTThemeManager::Instance().SetTheme(0);
    // The existing selector picks up the switch without being created again. The style object is
    // asked for anew, because the earlier one belonged to the old theme.
    EXPECT_EQ(themed.GetThemeStyle()->m_nThemeKind, 0);
    // The popups built with FALSE live on the stack and are destroyed by the test. The one built
    // with TRUE further down is allocated with new and left to clean up after itself.
    CSTColorPopup popup(FALSE);
    ASSERT_TRUE(popup.Create(kAnchor, &f.owner, 0, 0, 0));
    EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    popup.DestroyWindow();
}

TEST(ColorSelector, SelectionsNotifyEveryListenerInOrder) {
    Selectors f;
    ColorListener second;
    second.CreateEx(0, AfxRegisterWndClass(0), "second", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    // What index 0 means depends on the style: the first swatch without a top button, otherwise
    // the default colour 1,1,1 or no fill. Behind the top button, index 11 is swatch 10, red, and
    // 15 is swatch 14, blue. Picking the current colour reports the same colour instead of a
    // change, and -1 cancels and hands back the current colour.
    const struct {
        DWORD style;
        COLORREF current;
        int index;
        UINT message;
        COLORREF color;
    } cases[] = {
        {ColorStyleNoTopButton, RGB(9, 9, 9), 0, COLOR_NOTIFY_SELCHANGE, RGB(0, 0, 0)},  // its own colour
        {0, RGB(9, 9, 9), 0, COLOR_NOTIFY_SELCHANGE, RGB(1, 1, 1)},                      // the default
        {0, RGB(1, 1, 1), 0, COLOR_NOTIFY_SAMECOLOR, RGB(1, 1, 1)},
        {ColorStyleNoFill, RGB(9, 9, 9), 0, COLOR_NOTIFY_NOFILL, STColorNone},
        {0, RGB(255, 0, 0), 11, COLOR_NOTIFY_SAMECOLOR, RGB(255, 0, 0)},  // the current colour again
        {0, RGB(255, 0, 0), 15, COLOR_NOTIFY_SELCHANGE, RGB(0, 0, 255)},
        {0, RGB(255, 0, 0), -1, COLOR_NOTIFY_CANCEL, RGB(255, 0, 0)},
    };
    for (const auto& c : cases) {
        CSTColorSelectorCtrl selector;
        ASSERT_TRUE(selector.Create(kAnchor, &f.owner, c.style, c.current, RGB(1, 1, 1)));
        selector.AddListener(f.owner.GetSafeHwnd());
        selector.AddListener(second.GetSafeHwnd());
        f.owner.heard.clear();
        second.heard.clear();
        // The 77 is an arbitrary marker that must come back unchanged as the notification's
        // parameter.
        selector.SelectColor(c.index, 77);
        ASSERT_EQ(f.owner.heard.size(), 1u) << c.index;
        EXPECT_EQ(f.owner.heard[0].message, c.message) << c.style << " " << c.index;
        EXPECT_EQ(f.owner.heard[0].color, c.color) << c.style << " " << c.index;
        EXPECT_EQ(f.owner.heard[0].param, 77);
        EXPECT_EQ(second.messages(), f.owner.messages());
        // A cell that does not exist sends nothing.
        selector.SelectColor(99, 0);
        EXPECT_EQ(f.owner.heard.size(), 1u);
    }
}

TEST(ColorSelector, RecentColoursKeepEightAndDropOnlyWhenAdding) {
    Selectors f;
    // Makes one pick through "More Colors..." on a fresh selector and returns the first message
    // heard, or 0 if none came. Since the selector is new each time, whatever carries over between
    // calls sits in the shared recent list.
    auto more = [&f](COLORREF answer, COLORREF current) {
        ScriptedSelector selector;
        selector.answer = answer;
        EXPECT_TRUE(selector.Create(kAnchor, &f.owner, ColorStyleMoreColors, current, STColorDefault));
        selector.AddListener(f.owner.GetSafeHwnd());
        f.owner.heard.clear();
        // "More Colors..." is the last cell, and its index grows as recent colours add cells
        // before it, so it is taken from the cell count.
        selector.SelectColor(static_cast<int>(selector.GetCells().size()) - 1, 0);
        return f.owner.heard.empty() ? 0u : f.owner.heard[0].message;
    };
    for (int i = 1; i <= 8; ++i)
        more(RGB(i, 100, 100), 0);
    const std::vector<COLORREF> eight = STColorRecentList();
    ASSERT_EQ(eight.size(), 8u);

    // The list is full at this point. A colour that is already in the table or in the list leaves
    // it untouched, although the pick is still reported. Only the third colour is new and has to
    // push one out.
    const struct {
        const char* what;
        COLORREF answer;
        COLORREF current;
        UINT message;
        bool added;
    } cases[] = {
        {"a table colour", RGB(255, 0, 0), 0, COLOR_NOTIFY_SELCHANGE, false},
        {"a listed colour", RGB(3, 100, 100), RGB(3, 100, 100), COLOR_NOTIFY_SAMECOLOR, false},
        {"a ninth colour", RGB(50, 60, 70), 0, COLOR_NOTIFY_SELCHANGE, true},
    };
    for (const auto& c : cases) {
        // A copy, because the call below may change the shared list. The reference taken
        // afterwards reads the list as it stands.
        const std::vector<COLORREF> before = STColorRecentList();
        EXPECT_EQ(more(c.answer, c.current), c.message) << c.what;
        const std::vector<COLORREF>& after = STColorRecentList();
        ASSERT_EQ(after.size(), 8u) << c.what;
        if (!c.added) {
            EXPECT_EQ(after, before) << c.what << " neither adds nor drops";
        } else {
            // New colours go to the back and the front one is dropped, so the second entry moves
            // to the front: 1 to 8 becomes 2 to 8 followed by the new colour.
            EXPECT_EQ(after.front(), before[1]) << "the oldest went";
            EXPECT_EQ(after.back(), c.answer);
        }
    }
    // The recent row shows up under the grid.
    CSTColorSelectorCtrl selector;
    ASSERT_TRUE(selector.Create(kAnchor, &f.owner, ColorStyleMoreColors | ColorStyleNoTopButton, 0, 0));
    EXPECT_EQ(selector.GetCells().size(), 16u + 8u + 1u);
    // Index 16 is the first recent cell, right after the 16 swatches. Its text id is 0, as a
    // picked colour has no name in the tables.
    EXPECT_EQ(selector.GetCells()[16].textId, 0u);

    // A cancelled dialog: CANCEL, list unchanged.
    ScriptedSelector cancelled;
    cancelled.ok = FALSE;
    ASSERT_TRUE(cancelled.Create(kAnchor, &f.owner, ColorStyleMoreColors, 0, 0));
    cancelled.AddListener(f.owner.GetSafeHwnd());
    f.owner.heard.clear();
    const std::vector<COLORREF> kept = STColorRecentList();
    cancelled.SelectColor(static_cast<int>(cancelled.GetCells().size()) - 1, 0);
    EXPECT_EQ(f.owner.messages(), std::vector<UINT>{COLOR_NOTIFY_CANCEL});
    EXPECT_EQ(STColorRecentList(), kept);
}

TEST(ColorSelector, KeyboardMovesTheHotCell) {
    Selectors f;
    CSTColorSelectorCtrl selector;
    // Top button (0), 16 swatches (1..16), "More Colors..." (17).
    ASSERT_TRUE(selector.Create(kAnchor, &f.owner, ColorStyleMoreColors, RGB(9, 9, 9), 0));
    // Up and Down move by a row of eight: from 12 up to 4. Down from 12 would reach 20, past the
    // last swatch, and lands on "More Colors..." at 17; Up from 3 would go above the grid and
    // lands on 0. Movement wraps at both ends, so Up or Left from 0 gives 17, and Down or Right
    // from 17 gives 0. With no hot cell, Down starts at the first cell, and Up and Left at the
    // last.
    const struct {
        int from;
        UINT key;
        int to;
    } cases[] =
        {
            {17, VK_UP, 16},  // from "More Colors..." to the cell just before it
            {-1, VK_UP, 17},  {0, VK_UP, 17},    {12, VK_UP, 4},    {-1, VK_DOWN, 0},
            {0, VK_DOWN, 1},  {17, VK_DOWN, 0},  {12, VK_DOWN, 17}, {-1, VK_LEFT, 17},
            {0, VK_LEFT, 17}, {17, VK_RIGHT, 0}, {3, VK_UP, 0},  // above the grid: the first cell
        };
    for (const auto& c : cases) {
        // A null pointer clears the hot cell, which is how the rows starting from -1 begin.
        selector.SetHotCell(c.from < 0 ? nullptr : &selector.GetCells()[static_cast<std::size_t>(c.from)]);
        selector.SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(selector.GetHotIndex(), c.to) << c.from << " key " << c.key;
    }
}

TEST(ColorSelector, PopupEndsOnceAndClosesUp) {
    Selectors f;
    // However the popup ends, the listener hears one drop-down, one outcome and one close-up, in
    // that order. A click outside counts as a cancel, just like Escape.
    const struct {
        const char* what;
        int action;  // 0 Escape, 1 click outside, 2 click on a cell
        std::vector<UINT> heard;
    } cases[] = {
        {"escape", 0, {COLOR_NOTIFY_DROPDOWN, COLOR_NOTIFY_CANCEL, COLOR_NOTIFY_CLOSEUP}},
        {"click outside", 1, {COLOR_NOTIFY_DROPDOWN, COLOR_NOTIFY_CANCEL, COLOR_NOTIFY_CLOSEUP}},
        {"click a cell", 2, {COLOR_NOTIFY_DROPDOWN, COLOR_NOTIFY_SELCHANGE, COLOR_NOTIFY_CLOSEUP}},
    };
    for (const auto& c : cases) {
        // Cleared before the popup is created, so that a notification sent during creation would
        // be counted too.
        f.owner.heard.clear();
        auto* popup = new CSTColorPopup(TRUE, 5);
        ASSERT_TRUE(popup->Create(kAnchor, &f.owner, 0, RGB(9, 9, 9), RGB(1, 1, 1)));
        popup->AddListener(f.owner.GetSafeHwnd());
        // The handle and the cell rectangle are copied out now. Once the popup has closed, its
        // object may be gone and the pointer must not be used.
        const HWND hwnd = popup->GetSafeHwnd();
        // While the popup is open it is the target of the mouse hook, and closing must release it.
        // A target left behind would refer to a destroyed window.
        EXPECT_EQ(STKGetMouseHookTarget(), hwnd);
        const RECT cell = popup->GetCells()[3].rect;
        if (c.action == 0)
            f.screen.script().key(VK_ESCAPE);
        else if (c.action == 1)
            f.screen.script().click(f.owner.GetSafeHwnd(), POINT{390, 290});
        else
            f.screen.script().click(hwnd, POINT{cell.left + 5, cell.top + 5});
        f.screen.run();
        EXPECT_EQ(STKGetMouseHookTarget(), nullptr);
        EXPECT_FALSE(IsWindow(hwnd)) << c.what;
        EXPECT_EQ(f.owner.messages(), c.heard) << c.what;
        // The 5 given to the constructor accompanies the notifications from drop-down to close-up.
        for (const auto& h : f.owner.heard)
            EXPECT_EQ(h.param, 5);
    }
}

TEST(ColorSelector, PopupNearTheBottomMovesUpOverItsAnchor) {
    Selectors f;
    const int screenHeight = 1024;
    // The second anchor ends at 1004, leaving 20 pixels of screen. The popup needs at least 85 for
    // its button and rows, so it cannot fit below and has to move up.
    const struct {
        int anchorBottom;
        bool moved;
    } cases[] = {{100, false}, {screenHeight - 20, true}};
    for (const auto& c : cases) {
        CSTColorPopup popup(FALSE);
        const RECT anchor{200, c.anchorBottom - 20, 300, c.anchorBottom};
        ASSERT_TRUE(popup.Create(anchor, &f.owner, 0, 0, 0));
        RECT r{};
        popup.GetWindowRect(&r);
        if (c.moved) {
            // The popup slides up just until it fits and may cover the anchor. The two overlap
            // checks rule out a jump to a place entirely above it.
            EXPECT_LE(r.bottom, screenHeight);
            EXPECT_LT(r.top, anchor.bottom) << "over the anchor";
            EXPECT_GT(r.bottom, anchor.top) << "not flipped above it";
        } else {
            EXPECT_EQ(r.top, anchor.bottom);
        }
        EXPECT_EQ(r.left, anchor.left);
        popup.DestroyWindow();
    }
}

// The default look gets the dialog frame, the others a 1-pixel border in
// colour 43; either way the cells keep a 4-pixel margin on both sides
// inside the client area.
TEST(ColorSelector, PopupFramePerLook) {
    Selectors f;
    const int dialogFrame = GetSystemMetrics(SM_CXDLGFRAME);
    // The frame width is measured, not assumed: the system metric for the default look, 1 pixel
    // for the themed one. The corner colour is sampled one pixel further in for the dialog frame,
    // on its second ring.
    const struct {
        int theme;
        int frame;
        COLORREF corner;  // the border pixel, or the dialog frame's second ring
    } cases[] = {{0, dialogFrame, GetSysColor(COLOR_BTNHIGHLIGHT)}, {1, 1, CSTKColorManager::Instance().GetColor(43)}};
    for (const auto& c : cases) {
        CSTThemeManager::Instance().SetTheme(c.theme);
        CSTColorPopup popup(FALSE);
        ASSERT_TRUE(popup.Create(RECT{200, 80, 300, 100}, &f.owner, 0, 0, 0));
        RECT window{}, client{};
        popup.GetWindowRect(&window);
        popup.GetClientRect(&client);
        POINT origin{0, 0};
        // The client origin in screen coordinates minus the window's corner is the thickness of
        // the frame on the left and at the top.
        ClientToScreen(popup.GetSafeHwnd(), &origin);
        EXPECT_EQ(origin.x - window.left, c.frame) << c.theme;
        EXPECT_EQ(origin.y - window.top, c.frame) << c.theme;
        // Taking the frame off twice also proves that the right side is as thick as the left.
        EXPECT_EQ(client.right, window.right - window.left - 2 * c.frame) << c.theme;
        int right = 0;
        // The right edge of the grid is the largest right edge among the cells; the last cell need
        // not be the one that reaches it.
        for (const STColorCell& cell : popup.GetCells())
            right = std::max<int>(right, cell.rect.right);
        EXPECT_EQ(client.right - right, 4) << c.theme;
        UpdateWindow(popup.GetSafeHwnd());
        // The border lies outside the client area, so the whole screen is captured and addressed
        // in screen coordinates.
        const PixelBuffer pixels = f.screen.screen();
        const int at = c.frame > 1 ? 1 : 0;
        EXPECT_EQ(colorFromPixel(pixels.pixel(window.left + at, window.top + at)), c.corner) << c.theme;
        popup.DestroyWindow();
    }
    CSTThemeManager::Instance().SetTheme(0);
}

// Opens access to the tooltip window.
class TipSelector : public CSTColorSelectorCtrl {
public:
    HWND tip() const { return m_tooltip.GetSafeHwnd(); }
};

// A hit test brings the selector's tooltip back over windows that came up
// since, without activating it.
TEST(ColorSelector, HitTestRaisesTheTooltip) {
    Selectors f;
    TipSelector selector;
    ASSERT_TRUE(selector.Create(kAnchor, &f.owner, 0, 0, 0));
    ASSERT_NE(selector.tip(), nullptr);
    CWnd cover;
    // Created after the selector and its tooltip, then made topmost, so it starts out above the
    // tooltip. The assertion below confirms that, since otherwise the test could pass without
    // anything being raised.
    cover.CreateEx(0, AfxRegisterWndClass(0), "cover", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
    // Topmost like the tooltip, and above it.
    SetWindowPos(cover.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(controls_test::topLevelAbove(cover.GetSafeHwnd(), selector.tip()));
    const HWND active = GetActiveWindow();
    // Sends the hit test directly, with no mouse movement; its coordinates are screen ones and lie
    // inside the anchor.
    selector.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(controls_test::topLevelAbove(selector.tip(), cover.GetSafeHwnd()));
    // Raising the tooltip must change the stacking order and leave the active window alone.
    EXPECT_EQ(GetActiveWindow(), active);
}

}  // namespace
