// The framework's status-bar control: its members reach the control, and a
// text of exactly its length comes back whole.
#include "ControlParent.h"

#include "platform/mfc/controls/CStatusBarCtrl.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

TEST(CStatusBarCtrl, MembersReachTheControl) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CStatusBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE | WS_CHILD, RECT{0, 0, 10, 10}, &parent, 9));
    // Each value is the right edge of a part, not its width: the parts run from 0 to 100, from 100
    // to 200, and from 200 to the end of the bar, which -1 stands for.
    int edges[] = {100, 200, -1};
    ASSERT_TRUE(bar.SetParts(3, edges));
    // A count of zero is refused and leaves the three parts in place, as GetParts confirms next.
    EXPECT_FALSE(bar.SetParts(0, edges));
    int back[3] = {};
    EXPECT_EQ(bar.GetParts(3, back), 3);
    EXPECT_EQ(back[1], 200);
    ASSERT_TRUE(bar.SetText("CAP", 1, SBT_NOBORDERS));
    // The drawing style is kept with the text and comes back through this argument.
    int kind = 0;
    EXPECT_EQ(bar.GetText(1, &kind), "CAP");
    EXPECT_EQ(kind, static_cast<int>(SBT_NOBORDERS));
    EXPECT_EQ(bar.GetTextLength(1), 3);
    EXPECT_EQ(bar.GetText(0), "");
    RECT r{};
    ASSERT_TRUE(bar.GetRect(1, &r));
    EXPECT_EQ(r.right, 200);
    bar.SetSimple(TRUE);
    EXPECT_TRUE(bar.IsSimple());
}

}  // namespace
