// The framework's toolbar control: its members reach the control, and a
// bitmap strip adds one image per bitmap-width of pixels.
#include "ControlParent.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/controls/CToolBarCtrl.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

TEST(CToolBarCtrl, MembersReachTheControlAndABitmapStripGivesItsImages) {
    uitest::Screen scr;
    mfctest::ControlParent parent;
    ASSERT_TRUE(parent.make());
    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE | WS_CHILD | TBSTYLE_FLAT, RECT{0, 0, 10, 10}, &parent, 11));
    HDC screen = GetDC(nullptr);
    // No bitmap size is set on the toolbar, so its default image width of 16 pixels applies: 48 /
    // 16 gives the three images.
    HBITMAP strip = CreateCompatibleBitmap(screen, 48, 15);
    ReleaseDC(nullptr, screen);
    // AddBitmap returns the index of the first image added, which is 0 in an empty list.
    EXPECT_EQ(bar.AddBitmap(3, strip), 0);
    EXPECT_EQ(ImageList_GetImageCount(bar.GetImageList()), 3);
    DeleteObject(strip);

    TBBUTTON buttons[2];
    buttons[0].idCommand = 9501;
    buttons[0].fsState = TBSTATE_ENABLED;
    // BTNS_CHECK makes this a button that stays down, as the CheckButton call below needs.
    buttons[0].fsStyle = BTNS_CHECK;
    // An index of -1 means the button has no text.
    buttons[0].iString = -1;
    buttons[1].iBitmap = 1;
    buttons[1].idCommand = 9502;
    buttons[1].fsState = TBSTATE_ENABLED;
    buttons[1].iString = -1;
    ASSERT_TRUE(bar.AddButtons(2, buttons));
    EXPECT_EQ(bar.GetButtonCount(), 2);
    EXPECT_EQ(bar.CommandToIndex(9502), 1u);
    EXPECT_TRUE(bar.SetState(9502, TBSTATE_CHECKED | TBSTATE_ENABLED));
    // TBSTATE_CHECKED is 1 and TBSTATE_ENABLED is 4, so the combined state reads back as 5.
    EXPECT_EQ(bar.GetState(9502), 5);
    EXPECT_TRUE(bar.CheckButton(9501));
    EXPECT_TRUE(bar.IsButtonChecked(9501));
    EXPECT_TRUE(bar.EnableButton(9501, FALSE));
    EXPECT_FALSE(bar.IsButtonEnabled(9501));
    // The bar was created only 10 pixels wide. AutoSize stretches it to the parent's client width,
    // which the two rectangles compare.
    bar.AutoSize();
    RECT r{}, pc{};
    bar.GetWindowRect(&r);
    parent.GetClientRect(&pc);
    EXPECT_EQ(r.right - r.left, pc.right);
    TBBUTTON back;
    // The button is read back by index, whereas the state calls above take command ids.
    ASSERT_TRUE(bar.GetButton(1, &back));
    EXPECT_EQ(back.iBitmap, 1);
    EXPECT_FALSE(bar.DeleteButton(-1));
}

}  // namespace
