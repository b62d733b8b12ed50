// The row layout of tool bars and the column layout of menus, over
// controls of fixed sizes.
#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace win;
using namespace VNT;

namespace {

// Gives each test its own screen and drops the shared paint manager afterwards, so that a value
// set on it, such as a text height, does not reach the next test. TearDown runs after the test
// body, when the bars declared there are already gone, but before the screen member is destroyed.
class LayoutTest : public ::testing::Test {
protected:
    void TearDown() override { CSTKPaintManager::Done(); }
    // The bar's control list keeps the new control; tests only borrow the pointer.
    CSTKControl* add(CSTKCommandBar& bar, int width, int height, DWORD flags = 0) {
        CSTKControl* control = bar.GetControls()->Add(stkControlButton, 0);
        control->SetWidth(width);
        control->SetHeight(height);
        control->SetFlags(flags);
        return control;
    }
    static int width(const CSTKControl* c) { return c->GetRect().right - c->GetRect().left; }
    uitest::Screen screen;
    const RECT borders{2, 2, 2, 2};
};

}  // namespace

// Inside the borders there are 97 pixels for 90 pixels of controls, which leaves 7. The stretched
// controls share them in proportion to their widths of 30 and 40: 7 * 30 / 70 = 3 and 7 * 40 / 70
// = 4. The plain one keeps its 20, and the row ends exactly at the right border.
TEST_F(LayoutTest, TwoStretchedControlsShareTheFreeLengthByIntegerShares) {
    CSTKToolBar bar;
    CSTKControl* plain = add(bar, 20, 22);
    CSTKControl* a = add(bar, 30, 22, stkFlagControlStretched);
    CSTKControl* b = add(bar, 40, 22, stkFlagControlStretched);
    // The mode goes in by pointer because CalcLayout also reports through it.
    DWORD mode = stkLayoutHorzDock | stkLayoutStretch | stkLayoutCommit;
    const SIZE size = bar.GetControls()->CalcLayout(nullptr, 2 + 90 + 7 + 2, &mode, borders);
    EXPECT_EQ(size.cx, 2 + 90 + 7 + 2);
    EXPECT_EQ(width(plain), 20);
    EXPECT_EQ(width(a), 33);
    EXPECT_EQ(width(b), 44);
    EXPECT_EQ(a->GetRect().left, 22);
    EXPECT_EQ(b->GetRect().left, 55);
    EXPECT_EQ(b->GetRect().right, 2 + 90 + 7);
}

TEST_F(LayoutTest, RightAlignedControlsGoToTheFarEnd) {
    CSTKToolBar bar;
    add(bar, 20, 22);
    CSTKControl* right = add(bar, 30, 22, stkFlagRightAlign);
    DWORD mode = stkLayoutHorzDock | stkLayoutStretch | stkLayoutCommit;
    bar.GetControls()->CalcLayout(nullptr, 200, &mode, borders);
    // The far edge is 200 less the border of 2, and the control's 30 pixels are taken back from
    // there.
    EXPECT_EQ(right->GetRect().right, 198);
    EXPECT_EQ(right->GetRect().left, 168);
}

TEST_F(LayoutTest, HideOverflowHidesWhatDoesNotFitAndShowsItAgainWithMoreRoom) {
    CSTKToolBar bar;
    CSTKControl* a = add(bar, 20, 22);
    CSTKControl* b = add(bar, 30, 22);
    CSTKControl* c = add(bar, 40, 22);
    DWORD mode = stkLayoutHorzDock | stkLayoutCommit | stkLayoutHideWrap;
    // Of the 55 pixels inside, the first two controls use 50; the third would need 90.
    bar.GetControls()->CalcLayout(nullptr, 2 + 55 + 2, &mode, borders);
    // The low bit comes back set when the controls did not fit in one row.
    EXPECT_EQ(mode & 0x01u, 0x01u);
    EXPECT_EQ(a->GetHideFlags() & stkHideWrap, 0u);
    EXPECT_EQ(b->GetHideFlags() & stkHideWrap, 0u);
    EXPECT_EQ(c->GetHideFlags() & stkHideWrap, stkHideWrap);
    EXPECT_FALSE(c->IsVisible());
    // The argument names a hide reason to disregard, so wrapping is the only thing that hides the
    // control.
    EXPECT_TRUE(c->IsVisible(stkHideWrap));

    // The call before wrote its result into mode, so it is filled in afresh.
    mode = stkLayoutHorzDock | stkLayoutCommit | stkLayoutHideWrap;
    bar.GetControls()->CalcLayout(nullptr, 200, &mode, borders);
    EXPECT_EQ(mode & 0x01u, 0u);
    EXPECT_TRUE(c->IsVisible());
    EXPECT_EQ(c->GetRect().left, 2 + 50);
}

TEST_F(LayoutTest, ARowThatDoesNotFitWrapsAtItsLastGroupStart) {
    CSTKToolBar bar;
    add(bar, 20, 22);
    CSTKControl* group = add(bar, 20, 22);
    group->SetBeginGroup(TRUE);
    CSTKControl* last = add(bar, 20, 22);
    DWORD mode = stkLayoutHorzDock | stkLayoutCommit;
    // Room for two buttons and the separator, not three.
    const SIZE size = bar.GetControls()->CalcLayout(nullptr, 2 + 60 + 2, &mode, borders);
    EXPECT_EQ(mode & 0x01u, 0x01u);
    EXPECT_TRUE(group->GetWrap());
    EXPECT_FALSE(last->GetWrap());
    // The second row starts below the first with the separator's height.
    EXPECT_EQ(group->GetRect().left, 2);
    EXPECT_EQ(group->GetRect().top, 2 + 22 + 6);
    EXPECT_EQ(last->GetRect().left, 22);
    EXPECT_EQ(size.cy, 2 + 22 + 6 + 22 + 2);
}

TEST_F(LayoutTest, ABarWithoutVisibleControlsIsTheEmptySize) {
    CSTKToolBar bar;
    DWORD mode = stkLayoutHorzDock | stkLayoutCommit;
    // With nothing to lay out, the width is 23 plus both borders, and the height is the 30 passed
    // as last argument, with no border added.
    SIZE size = bar.GetControls()->CalcLayout(nullptr, 300, &mode, borders, 30);
    EXPECT_EQ(size.cx, 4 + 23);
    EXPECT_EQ(size.cy, 30);
}

TEST_F(LayoutTest, AnEmptyMenuIs24By22PlusBorders) {
    CSTKPopupBar popup;
    const RECT b{3, 3, 3, 3};
    const SIZE size = popup.GetControls()->CalcPopupLayout(nullptr, 0, b);
    EXPECT_EQ(size.cx, 24 + 6);
    EXPECT_EQ(size.cy, 22 + 6);
}

TEST_F(LayoutTest, ATallMenuBreaksIntoColumnsOfEqualWidth) {
    CSTKPopupBar popup;
    const RECT b{3, 3, 3, 3};
    std::vector<CSTKControl*> items;
    for (int w : {50, 80, 60, 40, 45, 30, 70})
        items.push_back(add(popup, w, 20));
    // Three items fit in 60 pixels of height.
    const SIZE size = popup.GetControls()->CalcPopupLayout(nullptr, 3 + 60 + 3, b);
    EXPECT_TRUE(popup.IsMultiColumn());
    for (int i : {0, 1, 2})
        EXPECT_EQ(width(items[static_cast<std::size_t>(i)]), 80) << i;
    for (int i : {3, 4, 5})
        EXPECT_EQ(width(items[static_cast<std::size_t>(i)]), 45) << i;
    EXPECT_EQ(width(items[6]), 70);
    EXPECT_TRUE(items[3]->GetWrap());
    EXPECT_TRUE(items[6]->GetWrap());
    EXPECT_FALSE(items[4]->GetWrap());
    EXPECT_EQ(items[3]->GetRect().left, 3 + 80);
    EXPECT_EQ(items[3]->GetRect().top, 3);
    EXPECT_EQ(items[6]->GetRect().left, 3 + 80 + 45);
    EXPECT_EQ(size.cx, 6 + 80 + 45 + 70);
    EXPECT_EQ(size.cy, 6 + 60);
    // Every row rectangle spans the menu's height.
    EXPECT_EQ(items[6]->GetRowRect().bottom, 3 + 60);
}

TEST_F(LayoutTest, AShrinkingBarStacksSmallButtonsAndHidesWhatStillDoesNotFit) {
    CSTKToolBar bar;
    bar.SetFlags(0x200000);
    // Fixes the text height, so that the band does not depend on a font: 19 + 32 + 7 = 58 pixels,
    // room for two buttons of 22 but not for three.
    CSTKPaintManager::Instance()->m_nTextHeight = 19;
    std::vector<CSTKControl*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(add(bar, 40, 22));
    // The band is the text height, the large icon and 7: two buttons high.
    DWORD mode = stkLayoutHorzDock | stkLayoutCommit;
    SIZE size = bar.GetControls()->CalcLayout(nullptr, 200, &mode, borders);
    EXPECT_EQ(mode & 0x01u, 0u);
    EXPECT_EQ(size.cx, 2 + 80 + 2);
    EXPECT_EQ(size.cy, 2 + 19 + 32 + 7 + 2);
    // The order runs down a stack before moving right, so items 0 and 1 share the first 40 pixels
    // and items 2 and 3 the next.
    const POINT expected[] = {{2, 2}, {2, 24}, {42, 2}, {42, 24}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->GetStyle(), stkButtonIconAndCaption) << i;
        EXPECT_EQ(items[i]->GetRect().left, expected[i].x) << i;
        EXPECT_EQ(items[i]->GetRect().top, expected[i].y) << i;
    }

    mode = stkLayoutHorzDock | stkLayoutCommit | stkLayoutHideWrap;
    // Only 60 pixels are left for two stacks of 40. The second stack is hidden, and the style of
    // its last item shows that it had also been reduced to its icon.
    bar.GetControls()->CalcLayout(nullptr, 2 + 60 + 2, &mode, borders);
    EXPECT_EQ(mode & 0x01u, 0x01u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ((items[i]->GetHideFlags() & stkHideWrap) != 0, i >= 2) << i;
    EXPECT_EQ(items[3]->GetStyle(), stkButtonIcon);
}

TEST_F(LayoutTest, AFloatingBarTakesTheNarrowestWidthWithTheSameRowCount) {
    CSTKToolBar bar;
    for (int i = 0; i < 5; ++i)
        add(bar, 20, 22);
    // 45 pixels hold two buttons a row: three rows, which 40 pixels give too.
    DWORD mode = stkLayoutCommit;
    const SIZE size = bar.GetControls()->CalcLayout(nullptr, 2 + 45 + 2, &mode, borders);
    EXPECT_EQ(size.cx, 2 + 40 + 2);
    EXPECT_EQ(size.cy, 2 + 3 * 22 + 2);
    EXPECT_TRUE(bar.GetControls()->GetAt(2)->GetWrap());
    EXPECT_TRUE(bar.GetControls()->GetAt(4)->GetWrap());
}
