/*
 * Drives a check list box with scripted keys and clicks, then compares its checks, its selection
 * and the change notifications counted by its parent. The fixture gives each test a visible list
 * of three items that has already been painted. Scripted input takes effect only in scr.run(),
 * whereas calls such as SetCheck act at once.
 */
#include "ControlParent.h"

#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/controls/CCheckListBox.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/PixelBuffer.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

class CheckList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.make());
        // Owner drawing is required for a check list, and LBS_HASSTRINGS makes the list keep the
        // text passed to AddString.
        ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                RECT{10, 10, 200, 200}, &parent, 42));
        for (const char* s : {"one", "two", "three"})
            list.AddString(s);
        scr.run();
    }

    // Members are destroyed in reverse order, so the screen, declared first, outlives the parent
    // and the list.
    uitest::Screen scr;
    mfctest::ControlParent parent;
    CCheckListBox list;
};

TEST_F(CheckList, SpaceTogglesTheFocusedItemOnceWithOneNotification) {
    list.SetCurSel(1);
    // Keys go to the window with the focus, so the focus is set as a step of the script, ahead of
    // Space.
    scr.script().call([this] { SetFocus(list.m_hWnd); }).key(VK_SPACE);
    scr.run();
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_EQ(list.GetCheck(2), 0);
    EXPECT_EQ(parent.count(CLBN_CHKCHANGE), 1);
    EXPECT_EQ(list.GetCurSel(), 1) << "Space toggles the check, not the selection";
    scr.script().key(VK_SPACE);
    scr.run();
    EXPECT_EQ(list.GetCheck(1), 0);
    EXPECT_EQ(parent.count(CLBN_CHKCHANGE), 2);
}

TEST_F(CheckList, AClickOnTheBoxTogglesAndTheBoxIsDrawnChecked) {
    const int row = list.GetItemHeight(0);
    ASSERT_GE(row, 16);
    const PixelBuffer before = uitest::Screen::snapshot(list.m_hWnd);
    // x = 6 lies in the check box, and the y value is the middle of the third row: with rows of 16
    // pixels, 32 + 8 = 40.
    scr.script().click(list.m_hWnd, POINT{6, row * 2 + row / 2});
    scr.run();
    EXPECT_EQ(list.GetCheck(2), 1);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(parent.count(CLBN_CHKCHANGE), 1);
    // The box of the checked item changed; the first item's did not.
    const PixelBuffer after = uitest::Screen::snapshot(list.m_hWnd);
    // Both counts cover the 14-pixel strip holding the boxes. The third row must differ somewhere,
    // while the first must match in all row * 14 pixels.
    int changed = 0, unchanged = 0;
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < 14; ++x) {
            changed += before.pixel(x, row * 2 + y) != after.pixel(x, row * 2 + y) ? 1 : 0;
            unchanged += before.pixel(x, y) == after.pixel(x, y) ? 1 : 0;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(unchanged, row * 14);
    // A click on the text selects without toggling.
    scr.script().advance(1000).click(list.m_hWnd, POINT{80, row / 2});
    scr.run();
    // x = 80 is well to the right of the box strip, so the click moves the selection from item 2
    // to item 0 and leaves the check alone.
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_EQ(list.GetCurSel(), 0);
}

TEST_F(CheckList, ChecksFollowTheirItemsAndSetCheckIsQuiet) {
    list.SetCheck(1, 1);
    list.InsertString(0, "zero");
    // "two" was checked at index 1, and the insertion in front moved it to 2 along with its check.
    EXPECT_EQ(list.GetCheck(2), 1);
    list.DeleteString(0);
    list.DeleteString(0);
    // With "zero" and "one" gone, "two" is item 0 and still checked. Two items remain, so index 2
    // does not exist and gives -1.
    EXPECT_EQ(list.GetCheck(0), 1);
    EXPECT_EQ(list.GetCheck(1), 0);
    EXPECT_EQ(list.GetCheck(2), -1);
    list.ResetContent();
    EXPECT_EQ(list.GetCheck(0), -1);
    // Setting, inserting, deleting and resetting from code send no change notification; in these
    // tests only user input does.
    EXPECT_EQ(parent.count(CLBN_CHKCHANGE), 0);
    CCheckListBox plain;
    EXPECT_FALSE(plain.Create(WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 43)) << "a check list must be owner-drawn";
}

}  // namespace
