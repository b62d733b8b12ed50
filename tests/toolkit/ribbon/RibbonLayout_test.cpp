/*
 * Checks the arithmetic of the ribbon's layout and what follows from it: heights, shrinking and
 * collapsing groups, scrolling, popups, highlight and mouse wheel. Most of it runs through
 * CalcHeight, which takes a width, decides whether the ribbon shows, lays out the selected tab and
 * leaves the results in the rectangles and states the tests read. A layout is kept until the width
 * changes or Invalidate is called, so a test that edits groups directly has to invalidate before
 * it calculates again. Widths under the default minimum of 250 need minimumFrameSize set to 0.
 */
#include "RibbonFixture.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace ribbontest;

namespace {

// One frame size and the height expected for it; a height of 0 means the ribbon hides itself.
struct HeightCase {
    int width;
    int frameHeight;
    bool integrated;
    int height;
};

// Own caption: max(17, max(quick-access 26, tabs 23 - 2)) = 26 over the
// tab row 23 and the groups 93; a frame's border of 4 adds to the caption.
const HeightCase kHeights[] = {
    {249, 600, false, 0},   {600, 249, false, 0},  {250, 250, false, 142},
    {800, 600, false, 142}, {800, 600, true, 146}, {100, 100, true, 0},
};

TEST(RibbonHeight, FollowsTheFrameSize) {
    for (const HeightCase& c : kHeights) {
        CSTKRibbonBar bar;
        FakeFrame frame;
        if (c.integrated)
            bar.SetFrameIntegration(&frame);
        addGroup(bar.AddTab(1, "&Home"), 1, 1);
        bar.AddToQuickAccess(CSTKRibbonControl(50, "Save"));
        bar.frameHeight = c.frameHeight;
        // Either side under 250 hides the ribbon, and 250 itself still shows it. A shown one is 26
        // + 23 + 93 = 142 high, or 146 with a frame's border; a hidden one is 0 even with a frame,
        // so the border isn't added to it.
        EXPECT_EQ(bar.CalcHeight(c.width), c.height) << c.width << "x" << c.frameHeight;
        EXPECT_EQ(bar.IsRibbonVisible(), c.height > 0);
    }
}

TEST(RibbonHeight, DefaultMetricsGiveTabRowAndGroups) {
    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "Home"), 1, 1);
    EXPECT_EQ(bar.GetTabsHeight(), 23);
    EXPECT_EQ(bar.GetGroupsHeight(), 93);
    bar.CalcHeight(600);
    EXPECT_EQ(RectHeight(bar.tabRowRect), 23);
    EXPECT_EQ(RectHeight(bar.groupsRect), 93);
    // A hidden tab row still keeps 2 px, and the override replaces the computed 93 instead of
    // adding to it.
    bar.tabsVisible = false;
    bar.groupsHeightOverride = 60;
    EXPECT_EQ(bar.GetTabsHeight(), 2);
    EXPECT_EQ(bar.GetGroupsHeight(), 60);
}

TEST(RibbonHeight, GrowingBackRestoresAndRecalculatesTheFrame) {
    CSTKRibbonBar bar;
    FakeFrame frame;
    bar.SetFrameIntegration(&frame);
    addGroup(bar.AddTab(1, "Home"), 1, 1);
    const int full = bar.CalcHeight(600);
    // The first calculation asks nothing of the frame; only a change between shown and hidden
    // does, once in each direction.
    EXPECT_EQ(frame.recalcs, 0);
    EXPECT_EQ(bar.CalcHeight(249), 0);
    EXPECT_EQ(frame.recalcs, 1);
    EXPECT_EQ(bar.CalcHeight(600), full);
    EXPECT_EQ(frame.recalcs, 2);
    EXPECT_TRUE(frame.recalcPending);
}

TEST(RibbonHeight, MinimisedShowsTheTabRowOnly) {
    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "Home"), 1, 1);
    addGroup(bar.AddTab(2, "View"), 2, 1);
    const int full = bar.CalcHeight(600);
    bar.SetMinimized(true);
    // Minimising clears the selection, so code that runs while minimised has to expect a null tab
    // here.
    EXPECT_EQ(bar.GetSelectedTab(), nullptr);
    // The groups' 93 px give way to a strip of 2 px, while the caption and the tab row stay as
    // they were.
    EXPECT_EQ(bar.CalcHeight(600), full - 93 + 2);
    // A tab chosen while minimised opens its popup; closing deselects.
    EXPECT_TRUE(bar.SetSelectedTab(1));
    EXPECT_EQ(bar.GetTabPopup(), bar.GetTab(1));
    bar.CloseTabPopup();
    EXPECT_EQ(bar.GetSelectedTab(), nullptr);
    bar.SetMinimized(false);
    // The selection is back at index 0, where it stood before minimising, and not at the tab whose
    // popup was open in between.
    EXPECT_EQ(bar.GetSelectedIndex(), 0);
}

TEST(RibbonHeight, LayoutIsCachedPerWidth) {
    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "Home"), 1, 3);
    bar.CalcHeight(600);
    const int count = bar.LayoutCount();
    bar.CalcHeight(600);
    EXPECT_EQ(bar.LayoutCount(), count);
    bar.CalcHeight(601);
    EXPECT_EQ(bar.LayoutCount(), count + 1);
    bar.GetSelectedTab()->Groups().Items()[0]->caption = "Changed";
    // The width stays 601, so without this call the cached layout would be used again and the new
    // caption would have no effect.
    bar.Invalidate();
    bar.CalcHeight(601);
    EXPECT_EQ(bar.LayoutCount(), count + 2);
}

// A width and the group sizes expected at it, in the form groupStates returns.
struct ReduceCase {
    int width;
    const char* states;
};

// Three groups of three large controls (130 px each, 7 px apart) in the
// groups row's width - 10: the last group shrinks first, then collapses.
const ReduceCase kReductions[] = {
    {500, "444 444 444"}, {400, "444 444 333"}, {300, "444 333 333"}, {250, "333 333 333"}, {170, "333 C C"},
};

// At full size the groups need 3 * 130 + 2 * 7 = 404 px. Width 500 leaves 490, which is enough;
// width 400 leaves 390, 14 px short, so the last group takes the smaller size. Narrower widths
// move that step leftwards, and only when all three groups are small does collapsing begin, again
// from the right.
TEST(RibbonGroups, ReduceAndCollapseFromTheRight) {
    for (const ReduceCase& c : kReductions) {
        CSTKRibbonBar bar;
        bar.minimumFrameSize = 0;
        CSTKRibbonTab* tab = bar.AddTab(1, "Home");
        for (int g = 1; g <= 3; ++g)
            addGroup(tab, g, 3);
        bar.CalcHeight(c.width);
        EXPECT_EQ(groupStates(bar), c.states) << c.width;
    }
}

TEST(RibbonGroups, CollapsedGroupShowsItsPopupButton) {
    CSTKRibbonBar bar;
    bar.minimumFrameSize = 0;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    for (int g = 1; g <= 3; ++g)
        addGroup(tab, g, 3);
    // 170 is the width at which the table above has the last two groups collapsed.
    bar.CalcHeight(170);
    CSTKRibbonGroup& last = *tab->Groups().Items()[2];
    ASSERT_TRUE(last.collapsed);
    EXPECT_TRUE(last.popupButton->IsVisible());
    // The button takes the group's whole rectangle, while the controls stay in the group and are
    // only marked as hidden.
    EXPECT_EQ(last.popupButton->rect, last.rect);
    for (const auto& control : last.GetControls())
        EXPECT_EQ(control->hide, kRibbonHideWrap);
    // Widening brings the controls back.
    bar.CalcHeight(500);
    EXPECT_FALSE(last.collapsed);
    EXPECT_FALSE(last.popupButton->IsVisible());
    for (const auto& control : last.GetControls())
        EXPECT_TRUE(control->IsVisible());
}

TEST(RibbonGroups, GroupPopupShowsTheSameControlsAtFullSize) {
    CSTKRibbonBar bar;
    bar.minimumFrameSize = 0;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    for (int g = 1; g <= 3; ++g)
        addGroup(tab, g, 3);
    bar.CalcHeight(170);
    // Held as a shared pointer by value: the group has to stay readable after the tab's list is
    // cleared below.
    const STKRibbonGroupPtr source = tab->Groups().Items()[2];
    ASSERT_TRUE(source->collapsed);
    CSTKRibbonGroupPopup popup(source, bar.metrics, bar.GetGroupsHeight());
    // The popup holds the group even when its tab lets it go.
    tab->Groups().Items().clear();
    ASSERT_EQ(popup.Group().GetControls().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CSTKRibbonControl& shown = *popup.Group().GetControls()[i];
        // Compared by id, since the popup's controls are objects of their own with their own size
        // and visibility; the collapsed group's are hidden.
        EXPECT_EQ(shown.id, source->GetControls()[i]->id);
        EXPECT_EQ(shown.sizeState, kRibbonSizeLarge);
        EXPECT_TRUE(shown.IsVisible());
        EXPECT_EQ(RectWidth(shown.rect), 42);
    }
    // Three controls of 42 px and 4 px of group insets make the 130, the popup adds 5 px, so it is
    // 135 wide. Its height is the groups row less 7, which is 86.
    EXPECT_EQ(popup.GetSize().cx, 2 + 3 + 130);
    EXPECT_EQ(popup.GetSize().cy, 93 - 7);
}

TEST(RibbonGroups, NeverCollapsed) {
    struct Case {
        const char* what;
        int controls;
        const char* caption;
    };
    // One control; controls narrower than the caption (only the caption
    // width may shrink).
    const Case cases[] = {{"single control", 1, "G"}, {"wide caption", 2, "A very long group caption"}};
    for (const Case& c : cases) {
        CSTKRibbonBar bar;
        bar.minimumFrameSize = 0;
        CSTKRibbonTab* tab = bar.AddTab(1, "Home");
        CSTKRibbonGroup* group = tab->AddGroup(7, c.caption);
        for (int i = 0; i < c.controls; ++i)
            group->Add(i + 1, "", stkRibbonButton)->customStyle = kRibbonSizeSmall;
        // Leaves a groups row of 10 px, far too little for either group, so only the rule against
        // collapsing can keep them open.
        bar.CalcHeight(20);
        EXPECT_FALSE(group->collapsed) << c.what;
    }
}

TEST(RibbonGroups, ExplicitStylesNeverChangeSize) {
    CSTKRibbonBar bar;
    bar.minimumFrameSize = 0;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    CSTKRibbonGroup* group = addGroup(tab, 1, 3);
    for (const auto& control : group->GetControls())
        control->customStyle = kRibbonSizeLarge;
    // The row has 90 px and the group needs 130. Its controls have fixed styles and can't shrink,
    // which leaves collapsing as the only way to save room.
    bar.CalcHeight(100);
    EXPECT_TRUE(group->collapsed);
    bar.CalcHeight(1000);
    for (const auto& control : group->GetControls())
        EXPECT_EQ(RectWidth(control->rect), 42);
}

TEST(RibbonGroups, GalleryGrowsIntoSpareRoom) {
    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    CSTKRibbonGroup* group = tab->AddGroup(1, "Styles");
    CSTKRibbonControl* gallery = group->Add(5, "Styles", stkRibbonGallery);
    gallery->itemWidth = 50;
    gallery->itemCount = 6;
    bar.CalcHeight(1000);
    // With room to spare all six items stand side by side: 6 * 50 plus 4 px of borders is 304.
    EXPECT_EQ(RectWidth(gallery->rect), 6 * 50 + 4);
    bar.CalcHeight(280);
    // 270 px for the row: three items and the borders fit after insets.
    EXPECT_LT(RectWidth(gallery->rect), 6 * 50 + 4);
    EXPECT_GE(RectWidth(gallery->rect), 3 * 50 + 4);
}

TEST(RibbonScroll, OffsetClampsAndScrollsBackToZero) {
    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    // Six single-control groups of 46 px: 311 px in a row of 291.
    for (int g = 1; g <= 6; ++g)
        addGroup(tab, g, 1);
    // A group is one 42 px control plus 4 px, so six groups and five gaps take 6 * 46 + 5 * 7 =
    // 311 px. A lone control gains nothing from the middle size, which is wider at 54 px, so the
    // row overflows and scrolls.
    bar.CalcHeight(301);
    EXPECT_FALSE(bar.IsScrollLeftShown());
    EXPECT_TRUE(bar.IsScrollRightShown());
    // One step would go further, but the offset stops at the overflow, 311 - 291 = 20; with
    // nothing left on the right that button goes away.
    bar.ScrollGroups(false);
    EXPECT_EQ(bar.GetGroupsOffset(), 20);
    EXPECT_TRUE(bar.IsScrollLeftShown());
    EXPECT_FALSE(bar.IsScrollRightShown());
    // The offset is already contained in the rectangles, so hit tests and drawing must not
    // subtract it again.
    EXPECT_EQ(tab->Groups().Items()[0]->rect.left, 4 - 20);
    bar.ScrollGroups(true);
    EXPECT_EQ(bar.GetGroupsOffset(), 0);
    EXPECT_FALSE(bar.IsScrollLeftShown());
    // No groups: no scroll buttons.
    tab->Groups().Items().clear();
    // The width is the same as before, so the emptied list is noticed only after this.
    bar.Invalidate();
    bar.CalcHeight(301);
    EXPECT_FALSE(bar.IsScrollLeftShown());
    EXPECT_FALSE(bar.IsScrollRightShown());
}

TEST(RibbonScroll, EnsureVisibleScrollsToAControl) {
    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    for (int g = 1; g <= 6; ++g)
        addGroup(tab, g, 1);
    CSTKRibbonTab* other = bar.AddTab(2, "View");
    addGroup(other, 7, 1);
    bar.SetSelectedTab(1);
    // Lays out the second tab, so the groups of the first have no current positions when
    // EnsureVisible is asked for one of them.
    bar.CalcHeight(301);
    // A control of another tab selects that tab first.
    CSTKRibbonControl* last = tab->Groups().Items()[5]->GetControls()[0].get();
    bar.EnsureVisible(last);
    EXPECT_EQ(bar.GetSelectedTab(), tab);
    // The last control ends at the far right of the row, so showing it takes the full 20 px of
    // overflow.
    EXPECT_EQ(bar.GetGroupsOffset(), 20);
    EXPECT_LE(last->rect.right, bar.groupsRect.right);
    bar.EnsureVisible(tab->Groups().Items()[0]->GetControls()[0].get());
    EXPECT_EQ(bar.GetGroupsOffset(), 0);
}

TEST(RibbonScroll, RepeatTimingAndTabPopupPlacement) {
    EXPECT_EQ(STKRibbonScrollRepeat::FirstDelay(500), 400);
    EXPECT_EQ(STKRibbonScrollRepeat::NextDelay(500), 50);
    // A popup of a 900-px ribbon near the right edge of a 1000-px work
    // area stays 4 px inside it.
    const win::RECT work{0, 0, 1000, 700};
    // The ribbon ends at 1100, past the work area, so the popup moves left to end at 1000 - 4 =
    // 996. Its top is the tab's bottom, since 63 + 93 fits well within 700.
    const win::RECT popup = RibbonTabPopupRect(win::RECT{300, 40, 340, 63}, win::RECT{200, 0, 1100, 150}, work, 93);
    EXPECT_EQ(popup.right, 996);
    EXPECT_EQ(popup.top, 63);
    // Below the tab the popup would reach 683 + 93 = 776, past the work area's 700, so it opens
    // upwards and ends at the tab's top, 660.
    const win::RECT low = RibbonTabPopupRect(win::RECT{300, 660, 340, 683}, win::RECT{0, 620, 900, 770}, work, 93);
    EXPECT_EQ(low.bottom, 660);
}

TEST(RibbonScroll, HighlightFollowsTheMouseOnlyWhenFree) {
    CSTKRibbonBar bar;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    addGroup(tab, 1, 1);
    addGroup(tab, 2, 1);
    bar.CalcHeight(600);
    const win::RECT second = tab->Groups().Items()[1]->rect;
    EXPECT_TRUE(bar.OnMouseMove(second.left + 2, second.top + 2, true));
    EXPECT_EQ(bar.GetHighlightedGroup(), tab->Groups().Items()[1].get());
    // An inactive window, tracking and leaving the groups clear it.
    EXPECT_TRUE(bar.OnMouseMove(second.left + 2, second.top + 2, false));
    EXPECT_EQ(bar.GetHighlightedGroup(), nullptr);
    bar.OnMouseMove(second.left + 2, second.top + 2, true);
    // The Alt key starts keyboard tracking, which takes the highlight away; EndTracking has to
    // come before the mouse can set it again.
    bar.OnAltKey(0x12);
    EXPECT_EQ(bar.GetHighlightedGroup(), nullptr);
    bar.EndTracking();
    bar.OnMouseMove(second.left + 2, second.top + 2, true);
    // A y of 1 is above the groups row, so this move leaves the groups.
    EXPECT_TRUE(bar.OnMouseMove(second.left + 2, 1, true));
    EXPECT_EQ(bar.GetHighlightedGroup(), nullptr);
}

TEST(RibbonScroll, WheelSwitchesTabs) {
    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "Home"), 1, 1);
    CSTKRibbonTab* hidden = bar.AddTab(2, "Hidden");
    hidden->visible = false;
    addGroup(bar.AddTab(3, "View"), 3, 1);
    bar.CalcHeight(600);
    // A negative turn goes forward. Index 1 is hidden and is passed over, so one notch leads from
    // 0 to 2.
    EXPECT_TRUE(bar.OnMouseWheel(-120));
    EXPECT_EQ(bar.GetSelectedIndex(), 2);
    // There is no tab after the last one: the wheel doesn't wrap round and the call reports that
    // nothing changed.
    EXPECT_FALSE(bar.OnMouseWheel(-120));
    EXPECT_TRUE(bar.OnMouseWheel(120));
    EXPECT_EQ(bar.GetSelectedIndex(), 0);
}

}  // namespace
