/*
 * Tests a splitter window with one row and three columns: hiding, switching and replacing panes,
 * dragging bars, focus, cursor and painting. A fixture sets the system's full-drag setting, builds
 * a frame with the splitter and lays it out. Drags are scripted as mouse input and then run, with
 * the width read before and after release. Drawing is checked by reading pixels from a memory
 * bitmap or from a snapshot of the frame.
 */
#include "toolkit/controls/splitter/SplitterWnd.h"

#include "toolkit/controls/splitter/SplitterWndTheme.h"
#include "toolkit/controls/theme/AuxData.h"
#include "toolkit/common/color/ColorManager.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override {
        // Counts only calls that activate the view; the call telling a view that it loses
        // activation leaves the count alone.
        activations += activate ? 1 : 0;
        CView::OnActivateView(activate, activateView, deactiveView);
    }
    int activations = 0;
};
IMPLEMENT_DYNCREATE(PaneView, CView)

// Records the trackers it inverts.
class TrackedSplitter : public CSTSplitterWnd {
public:
    // Widths are kept only while full drag is off; the base class still gets each call.
    void DrawTracker(const RECT& rect) override {
        if (!IsFullDrag())
            widths.push_back(rect.right - rect.left);
        CSTSplitterWnd::DrawTracker(rect);
    }
    // Lets a test draw one part of the splitter into a DC of its own, without a paint message.
    void draw(HDC dc, ESplitType kind, const RECT& rect) { OnDrawSplitter(dc, kind, rect); }
    std::vector<int> widths;
};

// A 500 x 300 memory bitmap filled white.
struct MemoryCanvas {
    MemoryCanvas() {
        screenDC = GetDC(nullptr);
        dc = CreateCompatibleDC(screenDC);
        // Made to match the screen DC, because a new memory DC holds a one-pixel monochrome bitmap
        // and would give a bitmap without colour.
        bitmap = CreateCompatibleBitmap(screenDC, 500, 300);
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 500, 300};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryCanvas() {
        // The bitmap must be out of the DC before it is deleted, so the old one goes back in
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screenDC);
    }
    HDC screenDC;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A frame at the screen's origin with a one-row, three-column splitter of
// columns 100, 150 and the rest.
struct SplitSet {
    explicit SplitSet(BOOL fullDrag = FALSE) {
        // This setting belongs to the whole system and outlasts the fixture. It is set before the
        // splitter exists.
        SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, fullDrag, nullptr, 0);
        frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE, RECT{0, 0, 462, 300});
        splitter = std::make_unique<TrackedSplitter>();
        splitter->CreateStatic(frame, 1, 3);
        // The last column asks for width 0 because it takes whatever the other two leave.
        for (int c = 0; c < 3; ++c)
            splitter->CreateView(0, c, RUNTIME_CLASS(PaneView), SIZE{c == 0 ? 100 : c == 1 ? 150 : 0, 0}, nullptr);
        splitter->SetColumnInfo(1, 150, 0);
        // Lays out the panes now, so that widths and bar positions can be read straight after
        // construction.
        frame->RecalcLayout();
    }
    ~SplitSet() {
        // Destroying the window also deletes the CFrameWnd object, hence no delete here. The
        // splitter object is a member and is released only after its window has gone with the
        // frame. The check covers a frame window that is already gone.
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    int width(int col) const {
        int cur = 0, min = 0;
        splitter->GetColumnInfo(col, cur, min);
        return cur;
    }
    uitest::Screen scr{SIZE{800, 600}};
    CFrameWnd* frame = new CFrameWnd;
    std::unique_ptr<TrackedSplitter> splitter;
};

// Drags the first column bar right by dx; answers column 0's width
// before the button goes up.
int dragFirstBar(SplitSet& set, int dx) {
    const RECT bar = set.splitter->GetHitRect(CSplitterWnd::hSplitterBar1);
    // Grabs the bar in its middle, so the press does not land on a pane.
    const int x = (bar.left + bar.right) / 2;
    int during = 0;
    set.scr.script()
        .move(set.splitter->m_hWnd, {x, 50})
        .down()
        .move(set.splitter->m_hWnd, {x + dx, 50})
        .call([&] { during = set.width(0); })
        .up();
    set.scr.run();
    return during;
}

TEST(SplitterWnd, HidingAndShowingColumnsKeepsViewsAndWidths) {
    SplitSet set;
    // Taken before anything is hidden, to prove later that each view returns to its old column and
    // not merely that three columns exist.
    CWnd* views[3] = {set.splitter->GetPane(0, 0), set.splitter->GetPane(0, 1), set.splitter->GetPane(0, 2)};
    const int widths[2] = {set.width(0), set.width(1)};
    const struct {
        const char* name;
        // An entry of -1 means there is no second column to hide.
        int hide[2];
        // Also 2 when two columns are hidden in turn, since only one can be hidden at a time.
        // Hiding column 2 first brings back column 0, so the index 2 is valid again.
        int visibleAfterHide;
    } cases[] = {
        {"column 1", {1, -1}, 2},
        {"column 0 then 2: the first comes back first", {0, 2}, 2},
    };
    for (const auto& c : cases) {
        for (int h : c.hide)
            if (h >= 0)
                EXPECT_TRUE(set.splitter->HideColumn(h)) << c.name;
        EXPECT_EQ(set.splitter->GetColumnCount(), c.visibleAfterHide) << c.name;
        // The column hidden last is the one that is still hidden.
        const int last = c.hide[1] >= 0 ? c.hide[1] : c.hide[0];
        EXPECT_EQ(set.splitter->GetHiddenColumn(), last) << c.name;
        EXPECT_FALSE(IsWindowVisible(views[last]->GetSafeHwnd())) << c.name;
        EXPECT_TRUE(set.splitter->ShowColumn()) << c.name;
        EXPECT_EQ(set.splitter->GetColumnCount(), 3) << c.name;
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(set.splitter->GetPane(0, col), views[col]) << c.name << " column " << col;
            EXPECT_TRUE(IsWindowVisible(views[col]->GetSafeHwnd())) << c.name << " column " << col;
        }
        // The widths must come back too. Both cases run on the same splitter, so a change left by
        // the first would also show in the second.
        EXPECT_EQ(set.width(0), widths[0]) << c.name;
        EXPECT_EQ(set.width(1), widths[1]) << c.name;
    }
}

TEST(SplitterWnd, SwitchingAndReplacingViews) {
    SplitSet set;
    CWnd* first = set.splitter->GetPane(0, 0);
    CWnd* third = set.splitter->GetPane(0, 2);
    // The view already sits in this pane, so there is nothing to switch and the call reports
    // failure.
    EXPECT_FALSE(set.splitter->SwitchView(0, 0, first));
    EXPECT_TRUE(set.splitter->SwitchView(0, 0, third));  // two panes exchange their views
    EXPECT_EQ(set.splitter->GetPane(0, 0), third);
    EXPECT_EQ(set.splitter->GetPane(0, 2), first);
    EXPECT_TRUE(IsWindowVisible(first->GetSafeHwnd()));

    CWnd spare;
    // Created without WS_VISIBLE, so that its later visibility must come from ReplaceView.
    spare.CreateEx(0, AfxRegisterWndClass(0), "spare", WS_CHILD, 0, 0, 10, 10, set.splitter->m_hWnd, nullptr);
    CWnd* middle = set.splitter->GetPane(0, 1);
    // The replaced view is handed back and hidden, not destroyed: its window can still be asked
    // for below.
    EXPECT_EQ(set.splitter->ReplaceView(0, 1, &spare), middle);
    EXPECT_FALSE(IsWindowVisible(middle->GetSafeHwnd()));
    EXPECT_EQ(set.splitter->GetPane(0, 1), &spare);
    EXPECT_TRUE(IsWindowVisible(spare.GetSafeHwnd()));
    // Null means nothing was replaced, because the pane already holds this window.
    EXPECT_EQ(set.splitter->ReplaceView(0, 1, &spare), nullptr);
}

TEST(SplitterWnd, BarsShowTheToolkitsSplitCursor) {
    SplitSet set;
    const RECT bar = set.splitter->GetHitRect(CSplitterWnd::hSplitterBar1);
    POINT at{(bar.left + bar.right) / 2, 50};
    // The hit rectangle is in the splitter's client coordinates, while SetCursorPos takes screen
    // coordinates.
    ClientToScreen(set.splitter->m_hWnd, &at);
    SetCursorPos(at.x, at.y);
    set.splitter->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(set.splitter->m_hWnd), HTCLIENT);
    // Without this check, a missing cursor would match an empty GetCursor and the next comparison
    // would pass for nothing.
    ASSERT_NE(CSTAuxData::Instance().m_hcurVSplitBar, nullptr);
    EXPECT_EQ(GetCursor(), CSTAuxData::Instance().m_hcurVSplitBar);
}

TEST(SplitterWnd, IndexesOutOfRangeAreRefused) {
    SplitSet set;
    // Columns run from 0 to 2, so 3 is the first index past the end.
    EXPECT_FALSE(set.splitter->HideColumn(3));
    EXPECT_FALSE(set.splitter->HideColumn(-1));
    EXPECT_FALSE(set.splitter->HideRow(0));  // the only row stays
    EXPECT_FALSE(set.splitter->HideRow(1));
    EXPECT_FALSE(set.splitter->ShowColumn());  // nothing hidden
    EXPECT_EQ(set.splitter->GetColumnCount(), 3);
}

TEST(SplitterWnd, StyleEightIgnoresTheMouse) {
    // The first round is the control: it shows that the same drag does move the bar when the flag
    // is absent.
    for (DWORD style : {DWORD(2), DWORD(2 | CSTSplitterWnd::kNoMouse)}) {
        SplitSet set;
        set.splitter->SetSplitterStyle(style);
        const int before = set.width(0);
        const RECT bar = set.splitter->GetHitRect(CSplitterWnd::hSplitterBar1);
        const int x = (bar.left + bar.right) / 2;
        set.scr.script().move(set.splitter->m_hWnd, {x, 50}).down().move(set.splitter->m_hWnd, {x + 30, 50}).up();
        set.scr.run();
        // The width must change exactly when the mouse is not switched off.
        EXPECT_EQ(set.width(0) != before, !(style & CSTSplitterWnd::kNoMouse)) << "style " << style;
    }
}

TEST(SplitterWnd, WithoutFullDragAFourPixelBarShowsAndTheSizeAppliesOnRelease) {
    SplitSet set(FALSE);
    set.splitter->SetSplitterStyle(0);
    ASSERT_FALSE(set.splitter->IsFullDrag());
    const int before = set.width(0);
    const int during = dragFirstBar(set, 30);
    EXPECT_EQ(during, before);
    EXPECT_EQ(set.width(0), before + 30);
    // The loop below would also pass with no trackers at all, so at least one must have been
    // drawn.
    ASSERT_FALSE(set.splitter->widths.empty());
    for (int w : set.splitter->widths)
        EXPECT_EQ(w, 4);
}

TEST(SplitterWnd, FullDragMovesTheBarLive) {
    SplitSet set(TRUE);
    set.splitter->SetSplitterStyle(0);
    ASSERT_TRUE(set.splitter->IsFullDrag());
    const int before = set.width(0);
    const int during = dragFirstBar(set, 30);
    // The button is still down at this point, so the 30 pixels were applied during the move and
    // the release adds nothing more.
    EXPECT_EQ(during, before + 30);
    EXPECT_EQ(set.width(0), before + 30);
    EXPECT_TRUE(set.splitter->widths.empty());
    // Puts the system setting back to off, since the fixture does not do so.
    SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
}

TEST(SplitterWndTheme, Office2003FollowsTheSystemStyleUnlessSwitchedOff) {
    uitest::Screen screen;
    CSTKColorManager& colors = CSTKColorManager::Instance();
    // The colour manager is shared by the whole process, so its flag is saved here and restored at
    // the end.
    const BOOL saved = colors.m_bDisableLunaColors;
    CSTSplitterWndTheme plain;
    plain.RefreshMetrics();
    CSTSplitterWndThemeOffice2003 office;
    colors.m_bDisableLunaColors = TRUE;
    // The flag must be set before this call, which is where the theme picks up its colours.
    office.RefreshMetrics();
    EXPECT_EQ(office.m_clrSplitterFace, plain.m_clrSplitterFace);
    EXPECT_EQ(office.m_clrSplitterShadow, plain.m_clrSplitterShadow);
    colors.m_bDisableLunaColors = saved;
}

// A view becomes the frame's active view, told so; any other window gets
// the focus.
TEST(SplitterWnd, SetActivePane) {
    SplitSet set;
    // The cast holds because the fixture creates each pane from the PaneView class.
    auto* third = static_cast<PaneView*>(set.splitter->GetPane(0, 2));
    const int before = third->activations;
    set.splitter->SetActivePane(0, 2);
    EXPECT_EQ(set.frame->GetActiveView(), third);
    EXPECT_EQ(third->activations, before + 1);
    CWnd plain;
    // A child of the frame and not a CView, so it can take the focus but cannot become the active
    // view.
    plain.CreateEx(0, AfxRegisterWndClass(0), "plain", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, set.frame->m_hWnd, nullptr);
    set.splitter->SetActivePane(0, 0, &plain);
    EXPECT_EQ(GetFocus(), plain.m_hWnd);
    // Giving the focus to a plain window leaves the frame's active view as it was, even though
    // pane 0, 0 was named.
    EXPECT_EQ(set.frame->GetActiveView(), third);
}

TEST(SplitterWnd, PrintClientDrawsTheBarsIntoTheGivenDC) {
    SplitSet set;
    MemoryCanvas canvas;
    // The target DC travels in wParam, and the result 1 says that the message was handled.
    EXPECT_EQ(set.splitter->SendMessage(0x0318, reinterpret_cast<WPARAM>(canvas.dc), 4), 1);
    const RECT bar = set.splitter->GetHitRect(CSplitterWnd::hSplitterBar1);
    const COLORREF face = set.splitter->GetTheme()->m_clrSplitterFace;
    EXPECT_EQ(GetPixel(canvas.dc, (bar.left + bar.right) / 2, 40), face);
    // Twenty pixels left of the bar is inside the first pane. The canvas is still white there, so
    // only the bars were drawn.
    EXPECT_EQ(GetPixel(canvas.dc, bar.left - 20, 40), RGB(255, 255, 255));  // a pane: untouched
    EXPECT_EQ(set.splitter->SendMessage(0x0318, 0, 4), 1);                  // no DC: nothing drawn, still handled
}

// The border's two rings: outer top-left, outer bottom-right, inner
// top-left, inner bottom-right, per look; painting draws them in the band
// around every pane (here the first pane's left edge).
TEST(SplitterWnd, BorderKinds) {
    SplitSet set;
    CSTSplitterWndTheme* theme = set.splitter->GetTheme();
    ASSERT_NE(theme, nullptr);
    const COLORREF face = theme->m_clrSplitterFace;
    const COLORREF shadow = theme->m_clrSplitterShadow;
    const COLORREF light = CSTKColorManager::Instance().GetColor(20);
    const COLORREF frame = CSTKColorManager::Instance().GetColor(6);
    const struct {
        BOOL flat;
        DWORD style;
        // The order is outer top-left, outer bottom-right, inner top-left, inner bottom-right, and
        // the pixels are read in that same order.
        COLORREF ring[4];
    } cases[] = {
        {FALSE, 0, {shadow, light, frame, face}},
        {TRUE, CSTSplitterWnd::kFlatBorder, {face, face, face, face}},
        {TRUE, 0, {face, face, face, light}},
    };
    for (const auto& c : cases) {
        set.splitter->EnableFlatLook(c.flat);
        set.splitter->SetSplitterStyle(c.style);
        MemoryCanvas canvas;
        set.splitter->draw(canvas.dc, CSplitterWnd::splitBorder, RECT{10, 10, 30, 30});
        // The rectangle's right and bottom edges are exclusive, so from 10 to 30 the outer ring
        // lies at 10 and 29 and the inner ring at 11 and 28.
        const COLORREF got[4] = {GetPixel(canvas.dc, 10, 10), GetPixel(canvas.dc, 29, 29), GetPixel(canvas.dc, 11, 11),
                                 GetPixel(canvas.dc, 28, 28)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], c.ring[i]) << "flat " << c.flat << " style " << c.style << " ring " << i;
        EXPECT_EQ(GetPixel(canvas.dc, 15, 15), RGB(255, 255, 255));  // the inside stays
        // RDW_UPDATENOW paints before the call returns, so the snapshot shows this round's look
        // and not the last one.
        RedrawWindow(set.splitter->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const PixelBuffer pixels = uitest::Screen::snapshot(set.frame->m_hWnd);
        // The splitter starts at the frame's left edge, so column 0 is the outer ring and column 1
        // the inner one. Row 50 is well away from the corners, so both show the top-left colours.
        EXPECT_EQ(colorFromPixel(pixels.pixel(0, 50)), c.ring[0]) << "painted, flat " << c.flat << " style " << c.style;
        EXPECT_EQ(colorFromPixel(pixels.pixel(1, 50)), c.ring[2]) << "painted, flat " << c.flat << " style " << c.style;
    }
}

}  // namespace
