// The framework's up-down control: its members reach the control and its
// buddy edit shows the position.
#include "ControlParent.h"

#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/controls/CSpinButtonCtrl.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

TEST(CSpinButtonCtrl, MembersReachTheControlAndItsBuddy) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, RECT{10, 10, 90, 34}, &parent, 5));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the control write its position into the buddy's text, which the edit
    // check below relies on.
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, RECT{0, 0, 16, 24}, &parent, 6));
    spin.SetBuddy(&edit);
    EXPECT_EQ(spin.GetBuddy()->m_hWnd, edit.m_hWnd);
    spin.SetRange(0, 255);
    int lo = -1, hi = -1;
    spin.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
    // 300 lies above the range 0 to 255, so the position is held at 255, and the buddy shows that
    // value too.
    spin.SetPos(300);
    EXPECT_EQ(spin.GetPos(), 255);
    EXPECT_EQ(windowText(edit.m_hWnd), "255");
    spin.SetRange32(-5, 5);
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 5);
    // SetPos32 returns the previous position. That was 255, but it's reported within the new range
    // of -5 to 5, hence 5.
    EXPECT_EQ(spin.SetPos32(-3), 5);
    // It starts TRUE so that the FALSE afterwards proves the call wrote it.
    BOOL error = TRUE;
    EXPECT_EQ(spin.GetPos32(&error), -3);
    EXPECT_FALSE(error);
    UDACCEL accel[4];
    // The result is the number of entries the control has, not the room offered.
    EXPECT_EQ(spin.GetAccel(4, accel), 3u);
    EXPECT_EQ(accel[1].nSec, 2u);
    EXPECT_EQ(spin.SetBase(16), 10);
    EXPECT_EQ(spin.GetBase(), 16u);
}

}  // namespace
