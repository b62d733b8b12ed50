/*
 * Drives tool bars with scripted mouse and keyboard input and checks where they end up: docked,
 * floating, resized, hidden or kept on the work area. Frame builds a site with four dock bars and
 * one docked tool bar; a test queues input on the screen's script, and nothing happens until the
 * screen runs it. A drag docks the bar when the pointer comes near a permitted side and floats it
 * elsewhere, so the paths pass through points a few pixels from the frame's edges. The last test
 * repeats a drag in a real frame window.
 */
#include "toolkit/commandbars/bars/DockContext.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/system/MultiMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dock_context_test {

using namespace win;
using namespace VNT;

namespace {

// A site that gives its bars their parts whenever it is sized.
class FrameSite : public bartest::Site {
public:
    // Sizing is answered here with a new placement of the dock bars and goes no further; other
    // messages reach the base site.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SIZE) {
            RepositionBars(0, 0xFFFF, 0);
            return 0;
        }
        return bartest::Site::WindowProc(message, wParam, lParam);
    }
};

// A frame at (100, 100) of 600 x 400 with docking and one tool bar of
// four captioned buttons docked at the top.
struct Frame {
    // Members are destroyed in reverse order, so the collection goes before the site it was given,
    // and the site before the screen.
    uitest::Screen screen;
    FrameSite site;
    CSTKCommandBars bars;
    CSTKToolBar* bar = nullptr;

    Frame() {
        site.make(RECT{100, 100, 700, 500});
        bars.SetSite(&site);
        bars.EnableDocking();
        bar = bars.AddToolBar("Tools", 60);
        for (int i = 0; i < 4; ++i) {
            CSTKControl* c = bar->GetControls()->Add(stkControlButton, 300 + i);
            c->SetCaption(("Button " + std::to_string(i)).c_str());
            c->SetStyle(stkButtonCaption);
        }
        // The bar was added and filled without a layout, so this gives it its docked rectangle,
        // which the tests read and press on.
        bars.RecalcFrameLayout();
        screen.run();
    }
    CSTKDockBar* dock(int side) const { return bars.GetDockBar(side); }
    RECT barRect() const { return bartest::windowRect(bar); }
    // A screen point on the bar's gripper (outside every control).
    POINT gripper() const {
        const RECT r = barRect();
        return POINT{r.left + 4, (r.top + r.bottom) / 2};
    }
    // Presses at from, moves through the points and releases.
    void drag(POINT from, std::initializer_list<POINT> through) {
        screen.script().moveTo(from).down();
        for (POINT p : through)
            screen.script().moveTo(p);
        screen.script().up();
        screen.run();
    }
};

}  // namespace

TEST(DockContext, DraggingADockedBarIntoTheFrameFloatsItAndADoubleClickDocksItBack) {
    Frame f;
    ASSERT_EQ(f.bar->GetDockBar(), f.dock(0));
    const RECT docked = f.barRect();
    ASSERT_GT(docked.bottom, docked.top);
    // Taken before the drag, to show later that docking on the way does not overwrite the
    // remembered place.
    const RECT mruBefore = f.bar->GetMRUDockRect();

    // Through the bottom dock bar (the bar docks there on the way) into the
    // middle of the frame.
    f.drag(f.gripper(), {POINT{300, 495}, POINT{320, 300}, POINT{330, 310}});
    EXPECT_EQ(f.bar->GetPosition(), stkBarFloating);
    EXPECT_EQ(f.bar->GetDockBar(), nullptr);
    EXPECT_EQ(f.dock(0)->FindBar(f.bar), -1);
    EXPECT_EQ(f.dock(1)->FindBar(f.bar), -1);
    // Floating turns the child window into a popup, and docking it again must restore the child
    // style.
    const auto style = static_cast<DWORD>(GetWindowLongPtr(f.bar->GetSafeHwnd(), GWL_STYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CHILD);
    // The floating window lies under the release point, the caption's
    // height above the controls, and the empty dock bars shrank to nothing.
    const RECT floating = f.barRect();
    EXPECT_LE(floating.left, 330);
    EXPECT_GT(floating.right, 330);
    EXPECT_LE(floating.top, 310);
    EXPECT_GT(floating.bottom, 310);
    // The top dock bar has lost its only bar, so its height returns to zero.
    EXPECT_EQ(bartest::windowRect(f.dock(0)).bottom - bartest::windowRect(f.dock(0)).top, 0);
    EXPECT_EQ(f.bar->GetMRUFloatPosition().x, floating.left);
    EXPECT_EQ(f.bar->GetMRUFloatPosition().y, floating.top);
    // The place it was docked at before the drag is kept, not the bottom
    // dock bar it passed through.
    EXPECT_EQ(f.bar->GetMRUDockPosition(), 0);
    EXPECT_EQ(f.bar->GetMRUDockRect(), mruBefore);

    // A double click on the caption docks it at the top again.
    const POINT caption{floating.left + 6, floating.top + 6};
    f.screen.script().moveTo(caption).down().up().down().up();
    f.screen.run();
    EXPECT_EQ(f.bar->GetPosition(), stkBarTop);
    EXPECT_EQ(f.bar->GetDockBar(), f.dock(0));
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongPtr(f.bar->GetSafeHwnd(), GWL_STYLE)) & WS_CHILD);
    const RECT back = f.barRect();
    EXPECT_EQ(back.top, docked.top);
    EXPECT_EQ(back.left, docked.left);
}

TEST(DockContext, ABarDocksOnlyAtTheSidesItsFlagsAllow) {
    struct Case {
        const char* name;
        DWORD flags;
        int position;  // after dragging onto the left dock bar's edge
    };
    // The same drag is used with three sets of flags. A bar that may not dock at the left floats
    // if it is allowed to, and otherwise stays docked at the top.
    const Case cases[] = {
        {"any side", 0x3F, stkBarLeft},
        {"top only, may float", kBarFlagDockTop | kBarFlagFloat, stkBarFloating},
        {"top only, cannot float", kBarFlagDockTop, stkBarTop},
    };
    for (const Case& c : cases) {
        Frame f;
        f.bar->SetFlags(c.flags);
        // The frame's left edge is at x = 100, so 200 is out of reach of the left dock bar while
        // 104 and 105 are within a few pixels of it.
        f.drag(f.gripper(), {POINT{200, 300}, POINT{104, 300}, POINT{105, 310}});
        EXPECT_EQ(f.bar->GetPosition(), c.position) << c.name;
        if (c.position == stkBarLeft) {
            EXPECT_EQ(f.bar->GetDockBar(), f.dock(2)) << c.name;
            // The left dock bar took the bar's width below the top one.
            const RECT left = bartest::windowRect(f.dock(2));
            EXPECT_GT(left.right - left.left, 0) << c.name;
            EXPECT_TRUE(f.bar->IsVerticalPosition()) << c.name;
        }
    }
}

TEST(DockContext, AFloatOnlyBarNeverDocksOnItsWay) {
    Frame f;
    f.bar->SetFlags(kBarFlagFloat);
    // Through the bottom, left and right dock bars' edges and back to the
    // top one; after every step the bar is in no dock bar.
    const POINT path[] = {{300, 300}, {300, 495}, {104, 300}, {695, 300}, {300, 104}, {310, 250}};
    std::vector<POINT> docked;
    f.screen.script().moveTo(f.gripper()).down();
    for (POINT p : path) {
        // The check runs between the moves, when the script is played. The point is captured by
        // value because the loop variable is gone by then, while the frame and the list outlive
        // the run.
        f.screen.script().moveTo(p).call([&f, &docked, p] {
            if (f.bar->GetDockBar() || f.bar->GetPosition() != stkBarFloating)
                docked.push_back(p);
        });
    }
    f.screen.script().up();
    f.screen.run();
    // Failures are reported after the drag, so one run shows every point at which the bar docked.
    for (POINT p : docked)
        ADD_FAILURE() << "docked at " << p.x << "," << p.y;
    EXPECT_EQ(f.bar->GetPosition(), stkBarFloating);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(f.dock(side)->FindBar(f.bar), -1) << side;
}

TEST(DockContext, EscapeEndsTheDragWhereTheLastStepLeftTheBar) {
    Frame f;
    // Escape comes while the button is still down. The bar is not put back at the top but stays
    // floating, and the mouse capture is released.
    f.screen.script().moveTo(f.gripper()).down().moveTo(POINT{320, 300}).moveTo(POINT{330, 300}).keyDown(VK_ESCAPE);
    f.screen.run();
    EXPECT_EQ(f.bar->GetPosition(), stkBarFloating);
    EXPECT_EQ(GetCapture(), nullptr);
    // Further moves with the button still down no longer move the bar.
    const RECT after = f.barRect();
    // This second script goes on with the same press, so a drag still alive would carry the bar to
    // (400, 350).
    f.screen.script().moveTo(POINT{400, 350}).up();
    f.screen.run();
    EXPECT_EQ(f.barRect(), after);
}

TEST(DockContext, ResizingAFloatingBarWrapsItsRowsAndKeepsTheOppositeEdge) {
    struct Case {
        const char* name;
        bool leftEdge;
    };
    const Case cases[] = {{"right edge keeps the left", false}, {"left edge keeps the right", true}};
    for (const Case& c : cases) {
        Frame f;
        ASSERT_TRUE(f.bars.FloatCommandBar(f.bar));
        // Asks for the size at the remembered width and gives the window exactly that size, so the
        // drag starts from the layout the bar itself chose.
        const SIZE wide = f.bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
        f.bar->MoveWindow(RECT{200, 200, 200 + wide.cx, 200 + wide.cy});
        f.screen.run();
        const RECT r = f.barRect();
        // The border answers its hit-test code; a drag on it to half the
        // width.
        const int middle = (r.top + r.bottom) / 2;
        // The right edge of a rectangle is exclusive, so the last pixel of the window is r.right -
        // 1.
        const POINT grab{c.leftEdge ? r.left : r.right - 1, middle};
        ASSERT_EQ(f.bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), c.leftEdge ? HTLEFT : HTRIGHT)
            << c.name;
        const int half = (r.right - r.left) / 2;
        // Both drags go inwards by half the width: the left edge moves right, the right edge moves
        // left. The bar gets narrower and has to grow in height to hold its controls.
        f.drag(grab, {POINT{c.leftEdge ? grab.x + half : grab.x - half, middle}});
        const RECT resized = f.barRect();
        EXPECT_LT(resized.right - resized.left, r.right - r.left) << c.name;
        EXPECT_GT(resized.bottom - resized.top, r.bottom - r.top) << c.name;
        // The edge opposite the dragged one must not move. When the left edge is dragged, the
        // remembered float position moves with it.
        EXPECT_EQ(c.leftEdge ? resized.right : resized.left, c.leftEdge ? r.right : r.left) << c.name;
        EXPECT_EQ(resized.top, r.top) << c.name;
        EXPECT_EQ(f.bar->GetMRUWidth(), resized.right - resized.left) << c.name;
        EXPECT_EQ(f.bar->GetMRUFloatPosition().x, resized.left) << c.name;
        // The controls wrapped into a second row inside the window.
        int rows = 0, lastTop = -1;
        for (int i = 0; i < f.bar->GetControlCount(); ++i) {
            CSTKControl* control = f.bar->GetControl(i);
            if (control->IsTemporary() || !control->IsVisible())
                continue;
            if (control->GetRect().top != lastTop)
                ++rows;
            lastTop = control->GetRect().top;
            EXPECT_LE(control->GetRect().right, resized.right - resized.left) << c.name << " " << control->GetID();
        }
        EXPECT_GE(rows, 2) << c.name;
    }
}

TEST(DockContext, TheFloatingFrameAnswersItsSizingBorders) {
    Frame f;
    ASSERT_TRUE(f.bars.FloatCommandBar(f.bar));
    f.bar->MoveWindow(RECT{200, 200, 400, 260});
    struct Case {
        POINT at;
        LRESULT hit;
    };
    // The window covers x 200 to 399 and y 200 to 259. The outermost pixels answer as borders, and
    // a point 3 pixels inside already counts as client area.
    const Case cases[] = {
        {{300, 200}, HTTOP},   {{300, 259}, HTBOTTOM}, {{200, 230}, HTLEFT},
        {{399, 230}, HTRIGHT}, {{203, 230}, HTCLIENT}, {{300, 203}, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit) << c.at.x << "," << c.at.y;
    // A docked bar has no sizing borders.
    f.bars.DockCommandBar(f.bar, 0);
    // Even the corner pixel, which would lie on a border if the bar floated, answers as client
    // area.
    const RECT docked = f.barRect();
    EXPECT_EQ(f.bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(docked.left, docked.top)), HTCLIENT);
}

TEST(DockContext, ADoubleClickFloatsADockedBarOnlyWithTheOption) {
    Frame f;
    CSTKDockContext* context = f.bar->GetDockContext();
    ASSERT_NE(context, nullptr);
    // The option is off here, so the call refuses and the bar remains docked.
    EXPECT_FALSE(context->ToggleDocking());
    EXPECT_EQ(f.bar->GetPosition(), stkBarTop);

    f.bars.GetOptions().bDblClickFloat = TRUE;
    // The position is set beforehand because floating by double click uses the remembered place,
    // not the pointer's.
    f.bar->SetMRUFloatPosition(POINT{250, 220});
    f.screen.script().moveTo(f.gripper()).down().up().down().up();
    f.screen.run();
    EXPECT_EQ(f.bar->GetPosition(), stkBarFloating);
    EXPECT_EQ(f.barRect().left, 250);
    EXPECT_EQ(f.barRect().top, 220);
    // A bar that may not dock anywhere stays floating.
    f.bar->SetFlags(kBarFlagFloat);
    EXPECT_FALSE(context->ToggleDocking());
    EXPECT_EQ(f.bar->GetPosition(), stkBarFloating);
    // A stand-alone bar has no dock context.
    CSTKToolBar alone;
    // Created directly on the site and not through the collection, so it gets no dock context.
    ASSERT_TRUE(alone.Create(WS_CHILD | WS_VISIBLE, &f.site, 0xE801));
    EXPECT_EQ(alone.GetDockContext(), nullptr);
    alone.DestroyBar();
}

TEST(DockContext, AFloatingBarIsKeptTenPixelsOnTheWorkArea) {
    uitest::Screen screen(SIZE{800, 600});
    const RECT work = CSTKMultiMonitor::Instance().GetWorkAreaAtCursor();
    struct Case {
        RECT in;
        RECT out;
    };
    // Each axis is corrected on its own and the size is kept. A bar 100 wide starting 50 past the
    // right edge moves to start 10 before it. One of 200 by 50 lying above and to the left moves
    // until its right and bottom edges reach 10 pixels into the area. A rectangle already inside
    // is returned unchanged.
    const Case cases[] = {
        {{100, 100, 200, 150}, {100, 100, 200, 150}},
        {{work.right + 50, 100, work.right + 150, 150}, {work.right - 10, 100, work.right + 90, 150}},
        {{-300, -200, -100, -150}, {work.left + 10 - 200, work.top + 10 - 50, work.left + 10, work.top + 10}},
        {{100, work.bottom, 200, work.bottom + 50}, {100, work.bottom - 10, 200, work.bottom + 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSTKDockContext::ClampToWorkArea(c.in), c.out) << c.in.left << "," << c.in.top;
}

TEST(DockContext, AFloatingBarHidesWhileItsFrameIsInactive) {
    struct Case {
        const char* name;
        BOOL sync;
        bool frameActive;
        WPARAM flags;
        bool shownBefore;
        bool shownAfter;
    };
    // A deactivation hides the bar only if the option is on and the frame is really inactive; the
    // flag by itself is not enough. FS_HIDE works with the option off and the frame active.
    const Case cases[] = {
        {"inactive frame hides it", TRUE, false, FS_DEACTIVATE, true, false},
        {"active frame keeps it", TRUE, true, FS_DEACTIVATE, true, true},
        {"activation shows it again", TRUE, true, FS_ACTIVATE, false, true},
        {"without the option it stays", FALSE, false, FS_DEACTIVATE, true, true},
        {"the frame hides it in any case", FALSE, true, FS_HIDE, true, false},
    };
    for (const Case& c : cases) {
        Frame f;
        ASSERT_TRUE(f.bars.FloatCommandBar(f.bar));
        f.bar->MoveWindow(RECT{200, 200, 300, 240});
        f.bars.GetOptions().bSyncFloatingBars = c.sync;
        // Showing without activation leaves the active window alone, which the next lines then set
        // for the case.
        f.bar->ShowWindow(c.shownBefore ? SW_SHOWNOACTIVATE : SW_HIDE);
        bartest::Site other;
        // A second site window takes the activation away from the frame; otherwise the frame is
        // made active explicitly.
        if (!c.frameActive)
            other.make(RECT{700, 500, 750, 550});
        else
            SetActiveWindow(f.site.GetSafeHwnd());
        // The answer is 1 whether the bar is shown, hidden or left as it was.
        EXPECT_EQ(f.bar->SendMessage(WM_FLOATSTATUS, c.flags | FS_SYNCACTIVE, 0), 1) << c.name;
        EXPECT_EQ(IsWindowVisible(f.bar->GetSafeHwnd()) != 0, c.shownAfter) << c.name;
        if (other.GetSafeHwnd())
            other.DestroyWindow();
    }
}

TEST(DockContext, AFrameLaysItsDockBarsOutDuringTheDrag) {
    uitest::Screen screen;
    // Allocated with new and never deleted here: an MFC frame window deletes itself once its
    // window is destroyed.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{100, 100, 700, 500}));
    {
        // The inner scope ends the collection's life before the frame it uses as its site is
        // destroyed.
        CSTKCommandBars bars;
        bars.SetSite(frame);
        bars.EnableDocking();
        CSTKToolBar* bar = bars.AddToolBar("Tools", 60);
        for (int i = 0; i < 3; ++i)
            bar->GetControls()->Add(stkControlButton, 300 + i)->SetCaption("Tool");
        frame->RecalcLayout();
        screen.run();
        // A height above zero proves that the bar was laid out at the top, so the zero found after
        // the drag is a real change.
        const RECT top = bartest::windowRect(bars.GetDockBar(0));
        ASSERT_GT(top.bottom - top.top, 0);
        const RECT r = bartest::windowRect(bar);
        // Onto the bottom dock bar, released there.
        screen.script()
            .moveTo(POINT{r.left + 4, r.top + 8})
            .down()
            .moveTo(POINT{300, 300})
            .moveTo(POINT{300, 495})
            .up();
        screen.run();
        EXPECT_EQ(bar->GetDockBar(), bars.GetDockBar(1));
        const RECT topAfter = bartest::windowRect(bars.GetDockBar(0));
        const RECT bottom = bartest::windowRect(bars.GetDockBar(1));
        // The test asks for no layout after the drag, so the shrunken top and the grown bottom
        // dock bar come from layouts made while dragging.
        EXPECT_EQ(topAfter.bottom - topAfter.top, 0);
        EXPECT_GT(bottom.bottom - bottom.top, 0);
        // The frame is a popup without a border, so its client area ends at 500 and the bottom
        // dock bar lies flush with it.
        EXPECT_EQ(bottom.bottom, 500);
        const RECT placed = bartest::windowRect(bar);
        EXPECT_GE(placed.top, bottom.top);
        EXPECT_LE(placed.bottom, bottom.bottom);
    }
    frame->DestroyWindow();
}

}  // namespace dock_context_test
