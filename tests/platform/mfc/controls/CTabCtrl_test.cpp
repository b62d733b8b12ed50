// The framework's tab control: its members reach the control, and a
// reflected TCN_SELCHANGING handler can refuse a click's change.
#include "ControlParent.h"

#include "platform/mfc/controls/CTabCtrl.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// Refuses to leave tab 0 while `locked`.
class LockingTabs : public CTabCtrl {
public:
    bool locked = true;
    int changes = 0;
    // A nonzero result for TCN_SELCHANGING refuses the change; zero lets it go on to
    // TCN_SELCHANGE.
    void OnChanging(NMHDR*, LRESULT* result) { *result = locked ? 1 : 0; }
    void OnChange(NMHDR*, LRESULT*) { ++changes; }
    DECLARE_MESSAGE_MAP()
};

// The control sends both notifications to its parent. The reflect entries let the tab object
// handle them itself, so the parent needs no code for this.
BEGIN_MESSAGE_MAP(LockingTabs, CTabCtrl)
    ON_NOTIFY_REFLECT(TCN_SELCHANGING, OnChanging)
    ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnChange)
END_MESSAGE_MAP()

TEST(CTabCtrl, MembersReachTheControlAndAReflectedHandlerCanRefuseAChange) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    LockingTabs tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE | WS_CHILD, RECT{10, 10, 310, 210}, &parent, 9));
    EXPECT_EQ(tabs.InsertItem(0, "Page1"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Page2"), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // The first tab inserted becomes the current one without any click.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    scr.run();
    RECT second{};
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    // The centre of the second tab, in the control's client coordinates, serves both the hit test
    // and the two clicks.
    const POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
    TCHITTESTINFO hit;
    hit.pt = at;
    EXPECT_EQ(tabs.HitTest(&hit), 1);

    scr.script().click(tabs.m_hWnd, at);
    scr.run();
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // A refused change must not be announced either, so the counter stays at 0.
    EXPECT_EQ(tabs.changes, 0);
    tabs.locked = false;
    scr.script().click(tabs.m_hWnd, at);
    scr.run();
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(tabs.changes, 1);

    RECT area{0, 0, 300, 200};
    // FALSE turns a window rectangle into the page area inside it, so the top must move down to
    // the bottom of the tab row or beyond.
    tabs.AdjustRect(FALSE, &area);
    EXPECT_GE(area.top, second.bottom);
    // SetCurSel returns the tab that was current before, here 1 from the accepted click.
    EXPECT_EQ(tabs.SetCurSel(0), 1);
}

}  // namespace
