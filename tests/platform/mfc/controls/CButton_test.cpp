// The framework's button, static and scroll-bar objects over their
// controls: owner drawing and clicks reflected to the control, colour
// requests reflected or answered by the parent, scroll requests reaching
// the parent with the control's object, and the frame's scroll calls.
#include "ControlParent.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/scrollbar/ScrollBarMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/controls/CButton.h"
#include "platform/mfc/controls/CScrollBar.h"
#include "platform/mfc/controls/CStatic.h"
#include "platform/uitest/Screen.h"
#include "platform/window/PixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;

namespace {

// Draws itself and handles its own clicks.
class SelfButton : public CButton {
public:
    // Holds the itemState of each paint in order, so the first and last entries show how a click
    // began and ended.
    std::vector<UINT> drawnStates;
    int clicks = 0;
    void DrawItem(DRAWITEMSTRUCT* item) override { drawnStates.push_back(item->itemState); }
    void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

// A click notification is sent to the parent window, which reflects it to the control. This entry
// catches the reflected message, so the button can handle its own click.
BEGIN_MESSAGE_MAP(SelfButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

// Chooses its own background.
class TintedStatic : public CStatic {
public:
    HBRUSH brush = nullptr;
    std::vector<UINT> asked;
    // Returning a brush settles the request here; returning null would pass it on to the parent's
    // OnCtlColor.
    HBRUSH CtlColor(CDC*, UINT kind) {
        asked.push_back(kind);
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TintedStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// Hears its bars and answers the buttons' colours.
class ScrollParent : public mfctest::ControlParent {
public:
    struct Heard {
        UINT code;
        UINT pos;
        CScrollBar* bar;
    };
    std::vector<Heard> vertical;
    std::vector<UINT> colorKinds;
    HBRUSH buttonBrush = nullptr;

    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) { vertical.push_back(Heard{code, pos, bar}); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind) {
        colorKinds.push_back(kind);
        // Only buttons get a brush from this handler, but every kind it is asked about is recorded
        // first.
        return kind == CTLCOLOR_BTN ? buttonBrush : nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

// CWnd is the base named here, so the search goes from this map straight to CWnd's and would pass
// over a map in ControlParent.
BEGIN_MESSAGE_MAP(ScrollParent, CWnd)
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(CButton, AnOwnerDrawnButtonDrawsAndHandlesItsClickThroughReflection) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    SelfButton button;
    ASSERT_TRUE(button.Create("go", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 90, 40}, &parent, 7));
    scr.run();
    ASSERT_FALSE(button.drawnStates.empty());
    // The first paint has already added entries; clearing them leaves only those the click causes.
    button.drawnStates.clear();
    // The script only queues input, in coordinates of the button's own window; the run below
    // delivers it.
    scr.script().move(button.m_hWnd, POINT{5, 5}).down().up();
    scr.run();
    ASSERT_FALSE(button.drawnStates.empty());
    // The press repaints the button with ODS_SELECTED set, and the last paint after the release
    // has it cleared.
    EXPECT_NE(button.drawnStates.front() & ODS_SELECTED, 0u);
    EXPECT_EQ(button.drawnStates.back() & ODS_SELECTED, 0u);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(parent.count(BN_CLICKED), 1) << "the parent's OnCommand runs, its map does not see the click";
    // Click takes the same path through the parent without any scripted input, and the handler has
    // run by the time it returns.
    button.Click();
    EXPECT_EQ(button.clicks, 2);

    CButton check;
    ASSERT_TRUE(check.Create("check", WS_VISIBLE | BS_AUTO3STATE, RECT{10, 50, 90, 70}, &parent, 8));
    std::vector<int> states;
    // An automatic three-state box goes from 0 to 1 to 2 and back to 0, so four clicks from the
    // unchecked state give 1, 2, 0, 1.
    for (int i = 0; i < 4; ++i) {
        check.Click();
        states.push_back(check.GetCheck());
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTO3STATE));
}

TEST(CButton, ColourRequestsAreReflectedOrAnsweredByTheParent) {
    uitest::Screen scr;
    ScrollParent parent;
    ASSERT_TRUE(parent.make());
    // Both brushes must exist before the run below, as the controls ask for them while painting,
    // and must last until the final snapshot.
    parent.buttonBrush = CreateSolidBrush(RGB(10, 200, 30));
    TintedStatic label;
    label.brush = CreateSolidBrush(RGB(200, 20, 40));
    ASSERT_TRUE(label.Create("", WS_VISIBLE | SS_LEFT, RECT{10, 10, 90, 30}, &parent));
    CButton push;
    ASSERT_TRUE(push.Create("", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 40, 90, 70}, &parent, 3));
    scr.run();
    EXPECT_EQ(label.asked, (std::vector<UINT>{CTLCOLOR_STATIC}));
    // RGB puts red in the low byte, while a pixel holds it in bits 16 to 23, so (200, 20, 40)
    // reads as C8 14 28. The mask drops the top byte.
    EXPECT_EQ(uitest::Screen::snapshot(label.m_hWnd).pixel(40, 10) & 0xFFFFFF, 0xC81428u);
    // The parent's own handler hears only what no control took back.
    EXPECT_EQ(parent.colorKinds, (std::vector<UINT>{CTLCOLOR_BTN}));
    // CButton offers no brush of its own here, so the parent's (10, 200, 30) fills the button and
    // reads as 0A C8 1E.
    EXPECT_EQ(uitest::Screen::snapshot(push.m_hWnd).pixel(40, 10) & 0xFFFFFF, 0x0AC81Eu);
    DeleteObject(label.brush);
    DeleteObject(parent.buttonBrush);
}

TEST(CScrollBar, TheParentHearsTheControlsRequestsWithItsObject) {
    uitest::Screen scr;
    ScrollParent parent;
    ASSERT_TRUE(parent.make());
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE | SBS_VERT, RECT{10, 10, 27, 210}, &parent, 5));
    SCROLLINFO si;
    // Only the range and page flags are set, so the call leaves the position alone.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    bar.SetScrollInfo(&si);
    // The last reachable position leaves a full page in view: 99 - 10 + 1 = 90. The 95 set next is
    // cut back to it.
    EXPECT_EQ(bar.GetScrollLimit(), 90);
    bar.SetScrollPos(95);
    EXPECT_EQ(bar.GetScrollPos(), 90);
    // The bar is 200 pixels high, so y = 198 falls on its bottom arrow. One click there sends a
    // line-down request and then the end of scrolling.
    scr.script().move(bar.m_hWnd, POINT{8, 198}).down().up();
    scr.run();
    ASSERT_EQ(parent.vertical.size(), 2u);
    EXPECT_EQ(parent.vertical[0].code, static_cast<UINT>(SB_LINEDOWN));
    EXPECT_EQ(parent.vertical[0].bar, &bar);
    EXPECT_EQ(parent.vertical[1].code, static_cast<UINT>(SB_ENDSCROLL));

    // The frame's own bar: no control.
    CWnd framed;
    ASSERT_TRUE(framed.CreateEx(0, AfxRegisterWndClass(0), "framed", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 300, 10, 200,
                                200, nullptr, nullptr));
    framed.SetScrollRange(SB_VERT, 0, 50);
    framed.SetScrollPos(SB_VERT, 20);
    EXPECT_EQ(framed.GetScrollPos(SB_VERT), 20);
    int lo = -1, hi = -1;
    framed.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 50);
    SCROLLINFO got;
    EXPECT_TRUE(framed.GetScrollInfo(SB_VERT, &got, SIF_POS | SIF_RANGE));
    EXPECT_EQ(got.nPos, 20);
    // No page size was set for this bar, so the limit is simply the top of the range.
    EXPECT_EQ(framed.GetScrollLimit(SB_VERT), 50);
    // Hiding the bar also takes WS_VSCROLL off the window, which the next check reads back.
    framed.ShowScrollBar(SB_VERT, FALSE);
    EXPECT_EQ(framed.GetStyle() & WS_VSCROLL, 0u);
    framed.DestroyWindow();
}

}  // namespace
