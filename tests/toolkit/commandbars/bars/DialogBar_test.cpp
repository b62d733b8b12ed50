/*
 * Checks a dialog bar that hosts a plain child window: which edges size it, how dragging changes
 * its docked and floating sizes, how its caption menu, focus state and hosted window behave, and
 * whether its sizes survive a saved dock state. Each test starts from a frame whose constructor
 * docks the bar, attaches the child and runs the layout once. Tests then change the bar or play
 * scripted input, and lay out or run the screen again before reading rectangles. Hit tests and
 * drags use screen coordinates, while control rectangles and snapshots are relative to the bar's
 * window.
 */
#include "toolkit/commandbars/bars/DialogBar.h"

#include "platform/mfc/window/CControlBar.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/DockContext.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/DockStateExchange.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace win;
using namespace VNT;

namespace {

// A site that lays its bars out again whenever it is resized. The id range from 0 to 0xFFFF takes
// in every child id, and returning 0 ends the handling of WM_SIZE here, so the base class does not
// see that message.
class DialogSite : public bartest::Site {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SIZE) {
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return bartest::Site::WindowProc(message, wParam, lParam);
    }
};

// A plain child window of the parent.
HWND makeChild(HWND parent, RECT r) {
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    // The rectangle holds corners, but the call takes a position and a size, so RECT{300, 300,
    // 350, 320} becomes a 50 x 20 window at (300, 300) in the parent's client area.
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          nullptr, nullptr, nullptr);
}

// A frame at (100, 100) of 700 x 500 with docking and a dialog bar
// hosting a plain child window, docked at the side given.
struct DialogFrame {
    // The bars are declared after the site and the screen, so they are destroyed first, while the
    // window they are attached to still exists.
    uitest::Screen screen;
    DialogSite site;
    CSTKCommandBars bars;
    CSTKDialogBar* bar = nullptr;
    HWND hosted = nullptr;

    // The order matters: docking is enabled before the bar is attached, the extra flags are set
    // before it is docked, and the child is given to it before the layout that sizes both.
    explicit DialogFrame(int side = stkBarLeft, DWORD extraFlags = 0) {
        site.make(RECT{100, 100, 800, 600});
        bars.SetSite(&site);
        bars.EnableDocking();
        bar = static_cast<CSTKDialogBar*>(bars.AttachToolBar(new CSTKDialogBar, "Explorer", 70));
        bar->SetFlags(bar->GetFlags() | extraFlags);
        // A newly attached bar is already at the top, so only the other sides need a docking call.
        if (side != stkBarTop)
            bars.DockCommandBar(bar, side);
        hosted = makeChild(site.GetSafeHwnd(), RECT{0, 0, 10, 10});
        // A constructor cannot use the ASSERT macros, because they return from the function, so a
        // failure here is recorded and the setup goes on.
        EXPECT_NE(hosted, nullptr);
        bar->SetChild(hosted);
        bars.RecalcFrameLayout();
        screen.run();
    }
    RECT barRect() const { return bartest::windowRect(bar); }
    // Asks the bar directly which part of it lies under a screen point, without moving the
    // pointer.
    LRESULT hit(POINT p) const { return bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); }
    // Presses at the first point, visits the others in order with the button held, and releases at
    // the last one. The screen has run by the time it returns, so callers can read the new sizes
    // at once.
    void drag(POINT from, std::initializer_list<POINT> through) {
        screen.script().moveTo(from).down();
        for (POINT p : through)
            screen.script().moveTo(p);
        screen.script().up();
        screen.run();
    }
};

}  // namespace

// An edge that cannot size the bar answers HTCLIENT. The edge facing away from the dock side sizes
// in each case; a second one, the bottom or the right, sizes only when the bar is not stretched
// along its side.
TEST(DialogBar, OnlyTheEdgesOfItsDockSideSize) {
    struct Case {
        const char* name;
        int side;
        DWORD flags;
        LRESULT top, bottom, left, right;
    };
    const Case cases[] = {
        {"top, stretched", stkBarTop, kBarFlagStretched, HTCLIENT, HTBOTTOM, HTCLIENT, HTCLIENT},
        {"top", stkBarTop, 0, HTCLIENT, HTBOTTOM, HTCLIENT, HTRIGHT},
        {"bottom", stkBarBottom, 0, HTTOP, HTCLIENT, HTCLIENT, HTRIGHT},
        {"left, stretched", stkBarLeft, kBarFlagStretched, HTCLIENT, HTCLIENT, HTCLIENT, HTRIGHT},
        {"left", stkBarLeft, 0, HTCLIENT, HTBOTTOM, HTCLIENT, HTRIGHT},
        {"right", stkBarRight, 0, HTCLIENT, HTBOTTOM, HTLEFT, HTCLIENT},
    };
    for (const Case& c : cases) {
        DialogFrame f(c.side, c.flags);
        // The expected edges depend on the dock side, so a bar that docked elsewhere would make
        // the hit tests meaningless.
        ASSERT_EQ(f.bar->GetPosition(), c.side) << c.name;
        const RECT r = f.barRect();
        const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        // One pixel inside each edge, away from the caption's controls.
        EXPECT_EQ(f.hit(POINT{mx, r.top}), c.top) << c.name;
        EXPECT_EQ(f.hit(POINT{mx, r.bottom - 1}), c.bottom) << c.name;
        EXPECT_EQ(f.hit(POINT{r.left, my}), c.left) << c.name;
        EXPECT_EQ(f.hit(POINT{r.right - 1, my}), c.right) << c.name;
    }
}

TEST(DialogBar, AnEdgeDraggedBelowTheMinimumStopsAtTheLastAllowedSize) {
    DialogFrame f(stkBarLeft);
    const RECT r = f.barRect();
    const int my = (r.top + r.bottom) / 2;
    ASSERT_EQ(f.hit(POINT{r.right - 1, my}), HTRIGHT);
    // Narrower in steps: 80 wide is allowed, the steps below 50 are not.
    const int wideLeft = r.left + 80;
    // The press is on the last pixel inside the edge, so the edge stays one pixel beyond the
    // pointer. Moving to 80 gives a width of 81; the steps to 40 and 10 would give 41 and 11 and
    // are refused, leaving 81.
    f.drag(POINT{r.right - 1, my}, {POINT{wideLeft, my}, POINT{r.left + 40, my}, POINT{r.left + 10, my}});
    const RECT after = f.barRect();
    EXPECT_EQ(after.right - after.left, 80 + 1);
    const RECT b = f.bar->GetClientBorders();
    // The stored docked size is that of the client area, so the borders come off the outer width.
    // The height keeps its 200 because the drag is purely horizontal.
    EXPECT_EQ(f.bar->GetDockedClientSize().cx, 80 + 1 - b.left - b.right);
    EXPECT_EQ(f.bar->GetDockedClientSize().cy, 200);
    // The hosted window fills the client area inside the borders.
    RECT hosted;
    GetWindowRect(f.hosted, &hosted);
    EXPECT_EQ(hosted.left, after.left + b.left);
    EXPECT_EQ(hosted.right, after.right - b.right);
    EXPECT_EQ(hosted.top, after.top + b.top);
}

TEST(DialogBar, AnEmptyCaptionMenuShowsNoTriangleAndOpensNothing) {
    DialogFrame f(stkBarLeft);
    auto* caption =
        dynamic_cast<CSTKDialogBar::CControlCaptionPopup*>(f.bar->GetControls()->FindControl(kIdDialogBarCaption));
    // The cast gives null both when the control is absent and when it is of another class, so this
    // one check covers both before the pointer is used.
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->HasDropDown());
    EXPECT_EQ(caption->GetCaption(), CString("Explorer"));
    const RECT cr = caption->GetRect();
    // The caption's right end holds no triangle: its pixels match the
    // caption's fill just left of where a triangle would be drawn.
    const PixelBuffer shot = uitest::Screen::snapshot(f.bar->GetSafeHwnd());
    const int m = (cr.top + cr.bottom) / 2;
    // Both pixels are in the same column, one at mid-height where the triangle would be and one
    // just under the top edge. Equal colours mean nothing is drawn there.
    EXPECT_EQ(shot.pixel(cr.right - 9, m), shot.pixel(cr.right - 9, cr.top + 1));
    f.screen.script().click(f.bar->GetSafeHwnd(), POINT{cr.left + 4, m});
    f.screen.run();
    // The menu may have no window yet or a hidden one, and either counts as closed. Visibility is
    // only asked for when a window exists.
    EXPECT_FALSE(f.bar->GetCaptionPopupBar()->GetSafeHwnd() &&
                 IsWindowVisible(f.bar->GetCaptionPopupBar()->GetSafeHwnd()));
    f.screen.script().key(VK_ESCAPE);
    f.screen.run();

    // With a command in the menu the triangle shows and a click opens it.
    f.bar->GetCaptionPopupBar()->GetControls()->Add(stkControlButton, 501)->SetCaption("Refresh");
    f.bars.RecalcFrameLayout();
    f.screen.run();
    EXPECT_TRUE(caption->HasDropDown());
    // The rectangle is read again because the layout has run since the command was added.
    const RECT cr2 = caption->GetRect();
    const PixelBuffer shot2 = uitest::Screen::snapshot(f.bar->GetSafeHwnd());
    const int m2 = (cr2.top + cr2.bottom) / 2;
    EXPECT_NE(shot2.pixel(cr2.right - 9, m2), shot2.pixel(cr2.right - 9, cr2.top + 1));
    // Later than a double click's time.
    f.screen.script().advance(1000).click(f.bar->GetSafeHwnd(), POINT{cr2.left + 4, m2});
    f.screen.run();
    CSTKPopupBar* menu = f.bar->GetCaptionPopupBar();
    ASSERT_TRUE(menu->GetSafeHwnd() && IsWindowVisible(menu->GetSafeHwnd()));
    // It hangs below the caption's left end.
    POINT anchor{cr2.left, cr2.bottom};
    // The caption's rectangle is in the bar's client coordinates and the menu's is in screen
    // coordinates, so the anchor is converted before they are compared.
    ClientToScreen(f.bar->GetSafeHwnd(), &anchor);
    const RECT menuRect = bartest::windowRect(menu);
    EXPECT_EQ(menuRect.left, anchor.x);
    EXPECT_EQ(menuRect.top, anchor.y);
    f.screen.script().key(VK_ESCAPE);
    f.screen.run();
}

// Follows the bar through dock, float, resize, dock and float again, using different numbers for
// the two sizes so that a mix-up shows.
TEST(DialogBar, FloatingAndDockedSizesAreKeptApart) {
    DialogFrame f(stkBarLeft);
    f.bar->SetFloatingClientSize(SIZE{150, 120});
    f.bar->SetDockedClientSize(SIZE{90, 200});
    f.bars.RecalcFrameLayout();
    f.screen.run();
    ASSERT_TRUE(f.bars.FloatCommandBar(f.bar));
    // The layout returns the outer size, which is the client size of 150 x 120 plus the borders on
    // both sides.
    const SIZE floating = f.bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    const RECT b = f.bar->GetClientBorders();
    EXPECT_EQ(floating.cx, 150 + b.left + b.right);
    EXPECT_EQ(floating.cy, 120 + b.top + b.bottom);
    // Resizing while floating changes only the floating size.
    f.bar->MoveWindow(RECT{300, 300, 300 + floating.cx, 300 + floating.cy});
    f.screen.run();
    const RECT r = f.barRect();
    ASSERT_EQ(f.hit(POINT{r.right - 1, r.bottom - 1}), HTBOTTOMRIGHT);
    // From right - 1 to right + 29 is 30 pixels and from bottom - 1 to bottom + 9 is 10, so the
    // floating client grows from 150 x 120 to 180 x 130.
    f.drag(POINT{r.right - 1, r.bottom - 1}, {POINT{r.right + 29, r.bottom + 9}});
    EXPECT_EQ(f.bar->GetFloatingClientSize().cx, 180);
    EXPECT_EQ(f.bar->GetFloatingClientSize().cy, 130);
    EXPECT_EQ(f.barRect().right - f.barRect().left, floating.cx + 30);
    EXPECT_EQ(f.bar->GetDockedClientSize().cx, 90);
    // Docked again it takes its docked size; floated again its last
    // floating one.
    ASSERT_TRUE(f.bars.DockCommandBar(f.bar, stkBarLeft));
    f.bars.RecalcFrameLayout();
    f.screen.run();
    EXPECT_EQ(f.barRect().right - f.barRect().left, 90 + b.left + b.right);
    ASSERT_TRUE(f.bars.FloatCommandBar(f.bar));
    const SIZE again = f.bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    EXPECT_EQ(again.cx, 180 + b.left + b.right);
    EXPECT_EQ(again.cy, 130 + b.top + b.bottom);
}

TEST(DialogBar, TheCaptionIsActiveWhileTheFocusIsInside) {
    DialogFrame f(stkBarLeft);
    HWND other = makeChild(f.site.GetSafeHwnd(), RECT{300, 300, 350, 320});
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* name;
        HWND focus;
        bool active;
    };
    // A null focus stands for the bar's own window. The inactive case sits between two active
    // ones, so the caption has to switch off and then on again.
    const Case cases[] = {{"hosted window", f.hosted, true}, {"elsewhere", other, false}, {"bar", nullptr, true}};
    for (const Case& c : cases) {
        SetFocus(c.focus ? c.focus : f.bar->GetSafeHwnd());
        // The active state is brought up to date in the idle update, which is called directly here
        // after each change of focus.
        f.bar->OnIdleUpdateCmdUI();
        EXPECT_EQ(f.bar->IsActive() != 0, c.active) << c.name;
    }
    DestroyWindow(other);
}

TEST(DialogBar, ADestroyedHostedWindowLeavesTheClientEmpty) {
    DialogFrame f(stkBarLeft);
    // The fixture's handle keeps its old value after this, which is what lets the stale window be
    // offered to the bar again below.
    DestroyWindow(f.hosted);
    f.bars.RecalcFrameLayout();
    f.screen.run();
    EXPECT_EQ(f.bar->GetChild(), nullptr);
    // A window that no longer exists is never hosted.
    f.bar->SetChild(f.hosted);
    EXPECT_EQ(f.bar->GetChild(), nullptr);
}

TEST(DialogBar, TheMouseManagerCountsOnlyTheCaptionAsTheBar) {
    DialogFrame f(stkBarLeft);
    const RECT r = f.barRect();
    // Points are in screen coordinates. Four pixels below the bar's top is in the caption and
    // gives 1; four pixels below the caption's height is over the client area and gives -2.
    EXPECT_EQ(f.bar->IsPointInBar(POINT{r.left + 10, r.top + 4}), 1);
    EXPECT_EQ(f.bar->IsPointInBar(POINT{r.left + 10, r.top + f.bar->GetCaptionHeight() + 4}), -2);
}

TEST(DialogBar, ItsSizesTravelWithTheDockState) {
    DialogFrame f(stkBarLeft);
    f.bar->SetDockedClientSize(SIZE{111, 222});
    f.bar->SetFloatingClientSize(SIZE{133, 144});
    // The sizes are overwritten with 1 x 1 after the state is taken, so the final values can only
    // come from applying it. All four numbers differ, which would expose swapped width and height
    // or swapped docked and floating sizes.
    STKDockState state;
    STKGetDockState(&f.bars, state);
    f.bar->SetDockedClientSize(SIZE{1, 1});
    f.bar->SetFloatingClientSize(SIZE{1, 1});
    STKApplyDockState(&f.bars, state);
    EXPECT_EQ(f.bar->GetDockedClientSize().cx, 111);
    EXPECT_EQ(f.bar->GetDockedClientSize().cy, 222);
    EXPECT_EQ(f.bar->GetFloatingClientSize().cx, 133);
    EXPECT_EQ(f.bar->GetFloatingClientSize().cy, 144);
}

TEST(DialogBar, TheCaptionShowsItsTitleAndHideButtonInEveryLook) {
    for (int theme : {0, 1, 2, 4}) {
        // The theme is static to the paint manager and not part of the frame, so it is chosen
        // before the frame is built and first drawn.
        CSTKPaintManager::SetTheme(theme);
        DialogFrame f(stkBarLeft);
        const PixelBuffer shot = uitest::Screen::snapshot(f.bar->GetSafeHwnd());
        // Dark text or glyph pixels inside each control: the caption strip
        // is drawn below them, not over them.
        for (int id : {kIdDialogBarCaption, kIdDialogBarHide}) {
            CSTKControl* control = f.bar->GetControls()->FindControl(id);
            ASSERT_NE(control, nullptr) << theme;
            const RECT r = control->GetRect();
            int dark = 0;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) {
                    const std::uint32_t p = shot.pixel(x, y);
                    // Adds the three 8-bit colour channels, at most 765 in total. A grey of 60
                    // sums to 180 and counts as dark, while a grey of 70 sums to 210 and does not.
                    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200)
                        ++dark;
                }
            EXPECT_GT(dark, 0) << "theme " << theme << " control " << id;
        }
    }
    // Puts theme 0 back, since the setting outlives the frames and would carry over into tests
    // that run later.
    CSTKPaintManager::SetTheme(0);
}
