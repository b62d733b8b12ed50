/*
 * Drives a tab strip on the headless screen, partly by direct calls and partly by scripted mouse
 * and keyboard input, then reads back selection, order, rectangles, scroll offset and tooltips.
 * Each test builds its own TabHost, and the table-driven ones that change the tabs build one per
 * case, so no state carries over. The usual order is create, fill, then read rectangles, since
 * click points come from laid-out tabs. Where a script is used, its effects are checked after the
 * screen has run.
 */
#include "toolkit/dockingpane/tabs/TabManager.h"

#include "TabFixture.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/tips/ToolInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace win;
using namespace VNT;
using namespace tabs_test;

namespace {

// Nine is one more than the eight automatic colours, so the last tab shows the wrap. Together the
// captions also overflow a strip 200 pixels wide, which the arrow tests need.
const std::vector<std::string> kNine = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota"};

// Copies the captions in index order, so the result stays valid after tabs are deleted or moved.
std::vector<std::string> captionsOf(CSTKTabManager& strip) {
    std::vector<std::string> out;
    for (int i = 0; i < strip.GetItemCount(); ++i)
        out.push_back(strip.GetItem(i)->GetCaption().str());
    return out;
}

TEST(TabManager, EmptyStripAnswersNothing) {
    TabHost host;
    host.create();
    CSTKTabStripWindow& strip = host.strip;
    EXPECT_EQ(strip.HitTest(POINT{10, 10}), nullptr);
    // 0x41 is the A key, a key with no navigation meaning. An empty strip reports every key here
    // as unhandled, whereas a strip with tabs reports navigation keys as handled even if the
    // selection stays put.
    for (int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, int(0x41)})
        EXPECT_FALSE(strip.PerformKeyDown(host.strip.GetSafeHwnd(), static_cast<UINT>(key))) << key;
    EXPECT_EQ(strip.GetCurSel(), -1);
    // An index past the end must leave the selection empty rather than be stored.
    strip.SetCurSel(3);
    EXPECT_EQ(strip.GetSelectedItem(), nullptr);
    EXPECT_EQ(strip.GetItem(0), nullptr);
    EXPECT_EQ(strip.GetItem(-1), nullptr);
    EXPECT_FALSE(strip.DeleteItem(0));
}

TEST(TabManager, InsertAppendsOutOfRangeAndCyclesAutomaticColours) {
    TabHost host;
    host.create();
    CSTKTabStripWindow& strip = host.strip;
    // With one tab present, 5 is past the end and appends just as -1 does; 0 then inserts in
    // front, giving c, a, b.
    strip.InsertItem(-1)->SetCaption("a");
    strip.InsertItem(5)->SetCaption("b");
    strip.InsertItem(0)->SetCaption("c");
    EXPECT_EQ(captionsOf(strip), (std::vector<std::string>{"c", "a", "b"}));
    // Inserting at the front shifts the later tabs, so their stored indices must be renumbered to
    // match their places.
    for (int i = 0; i < strip.GetItemCount(); ++i)
        EXPECT_EQ(strip.GetItem(i)->GetIndex(), i);

    // A new strip makes each tab's index equal its insertion order, which the colour check relies
    // on. Being declared after host, it is destroyed while the host's screen still exists.
    CSTKTabStripWindow fresh;
    host.attach(fresh);
    TabHost::fill(fresh, kNine);
    // 0x1000000 lies above the 24 bits of an RGB value, so it marks a palette index instead of a
    // colour. Tab 8 gets 0x1000000 + 0 again, the same as tab 0.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fresh.GetItem(i)->m_clrItem, COLORREF(0x1000000 + i % 8)) << i;
    // GetColor turns palette index 1 into a real colour, while a plain RGB value stored in
    // m_clrItem comes back unchanged.
    EXPECT_EQ(fresh.GetItem(1)->GetColor(), RGB(255, 219, 117));
    fresh.GetItem(1)->m_clrItem = RGB(1, 2, 3);
    EXPECT_EQ(fresh.GetItem(1)->GetColor(), RGB(1, 2, 3));
}

// The selection keeps its index after a deletion unless that index no longer exists, in which case
// it falls back to the new last tab. Deleting index 1 of a, b, c moves c into index 1 and selects
// it; deleting index 2 selects b at index 1.
TEST(TabManager, DeletingTheSelectionSelectsItsNeighbour) {
    struct Case {
        int count;
        int selected;
        const char* expect;  // caption selected afterwards, "" for none
    };
    const Case cases[] = {
        {3, 2, "b"},  // the last: the new last
        {3, 0, "b"},  // the first: the one that moved into index 0
        {3, 1, "c"},  // a middle one: the one that moved into its place
        {1, 0, ""},   // the only one: nothing
    };
    for (const Case& c : cases) {
        TabHost host;
        host.create();
        const std::vector<std::string> all = {"a", "b", "c"};
        host.fill(std::vector<std::string>(all.begin(), all.begin() + c.count));
        host.strip.SetCurSel(c.selected);
        EXPECT_TRUE(host.strip.DeleteItem(c.selected));
        CSTKTabManagerItem* now = host.strip.GetSelectedItem();
        EXPECT_EQ(now ? now->GetCaption().str() : std::string(), c.expect) << c.count << "/" << c.selected;
        // The strip's selected index and the tab's own index must agree after the shift, with -1
        // when no tab is left.
        EXPECT_EQ(host.strip.GetCurSel(), now ? now->GetIndex() : -1);
    }
}

TEST(TabManager, KeysSkipDisabledAndHiddenTabs) {
    // The field expect is the index selected after one key press starting from the tab in from.
    // With no reachable tab in that direction, it equals from.
    struct Case {
        const char* what;
        int from;
        UINT key;
        bool rtl;
        int expect;
    };
    // Tabs 0..5; 2 disabled, 4 hidden, 5 disabled.
    const Case cases[] = {
        {"right over a disabled tab", 1, VK_RIGHT, false, 3},
        {"left over a disabled tab", 3, VK_LEFT, false, 1},
        {"right over hidden and disabled ends nowhere", 3, VK_RIGHT, false, 3},
        {"end takes the last reachable", 0, VK_END, false, 3},
        {"home takes the first", 3, VK_HOME, false, 0},
        {"up does nothing on a top strip", 3, VK_UP, false, 3},
        {"left moves forward when mirrored", 1, VK_LEFT, true, 3},
        {"right moves back when mirrored", 3, VK_RIGHT, true, 1},
    };
    for (const Case& c : cases) {
        TabHost host;
        host.create();
        host.fill({"0", "1", "2", "3", "4", "5"});
        host.strip.GetItem(2)->SetEnabled(FALSE);
        host.strip.GetItem(4)->SetVisible(FALSE);
        host.strip.GetItem(5)->SetEnabled(FALSE);
        HWND hwnd = host.strip.GetSafeHwnd();
        // The mirrored bit is added to the existing extended style, so the window's other style
        // bits survive.
        if (c.rtl)
            SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | STKWsExLayoutRtl);
        host.strip.SetCurSel(c.from);
        // The key counts as handled even when nothing moves, as with right from tab 3, where 4 is
        // hidden and 5 is disabled.
        EXPECT_TRUE(host.strip.PerformKeyDown(hwnd, c.key)) << c.what;
        EXPECT_EQ(host.strip.GetCurSel(), c.expect) << c.what;
    }
}

TEST(TabManager, DisabledAndHiddenTabsAreNeverHit) {
    TabHost host;
    host.create();
    host.fill({"one", "two", "three"});
    // Checked as a hit while the tab is enabled, so the later miss can only come from disabling
    // it.
    const POINT two = host.centre(1);
    ASSERT_EQ(host.strip.HitTest(two), host.strip.GetItem(1));
    host.strip.GetItem(1)->SetEnabled(FALSE);
    EXPECT_EQ(host.strip.HitTest(two), nullptr);
    host.strip.GetItem(1)->SetEnabled(TRUE);
    // Taken before hiding, because hiding changes the layout. This is the last tab, so no other
    // tab moves under the point.
    const POINT three = host.centre(2);
    host.strip.GetItem(2)->SetVisible(FALSE);
    EXPECT_EQ(host.strip.HitTest(three), nullptr);
    EXPECT_EQ(host.strip.HitTest(POINT{-5, -5}), nullptr);
}

TEST(TabManager, ScrollOffsetIsNeverPositiveAndLaysOutOnlyOnChange) {
    TabHost host;
    host.create();
    host.fill(kNine);
    host.strip.SetScrollOffset(15);
    EXPECT_EQ(host.strip.GetScrollOffset(), 0);
    // Read after the clamped call above, so only layouts caused by the following steps are
    // counted.
    const long before = host.strip.GetLayoutCount();
    host.strip.SetScrollOffset(0);
    EXPECT_EQ(host.strip.GetLayoutCount(), before);
    // Adding one tab lays the strip out once.
    host.strip.InsertItem(-1)->SetCaption("one more");
    EXPECT_EQ(host.strip.GetLayoutCount(), before + 2);  // insert, then the caption
}

TEST(TabManager, ArrowsShowOnlyWhenNeeded) {
    TabHost over(SIZE{200, 120});
    // Fitting tabs: no arrow takes room.
    CSTKTabStripWindow fits;
    over.attach(fits);
    TabHost::fill(fits, {"a", "b"});
    // Buttons are found by number: 0 is the left arrow, 1 the right arrow and 2 the strip's close
    // button. A hidden button has a rectangle with no width.
    CSTKTabManagerNavigateButton* left = fits.FindNavigateButton(0);
    CSTKTabManagerNavigateButton* right = fits.FindNavigateButton(1);
    EXPECT_TRUE(left->GetRect().right <= left->GetRect().left);
    EXPECT_TRUE(right->GetRect().right <= right->GetRect().left);
    RECT client{};
    GetClientRect(fits.GetSafeHwnd(), &client);
    // The header runs to one pixel short of the client edge, which shows that no room is set aside
    // for arrows.
    EXPECT_EQ(fits.GetHeaderRect().right, client.right - 1);

    // Overflowing tabs: both show; at offset 0 the left one is disabled.
    over.create();
    over.fill(kNine);
    left = over.strip.FindNavigateButton(0);
    right = over.strip.FindNavigateButton(1);
    EXPECT_GT(left->GetRect().right, left->GetRect().left);
    EXPECT_GT(right->GetRect().right, right->GetRect().left);
    EXPECT_FALSE(left->IsEnabled());
    EXPECT_TRUE(right->IsEnabled());
    // Two pixels inside the corner is within the arrow, so the null result comes from its being
    // disabled.
    EXPECT_EQ(over.strip.HitTestNavigateButton(POINT{left->GetRect().left + 2, left->GetRect().top + 2}, TRUE),
              nullptr);
    // One step is 20 pixels, and offsets run negative as the tabs move left. With tabs now hidden
    // on the left, the left arrow becomes enabled.
    over.strip.ScrollStep(TRUE);
    EXPECT_EQ(over.strip.GetScrollOffset(), -20);
    EXPECT_TRUE(left->IsEnabled());

    // Size to fit never shows them.
    CSTKTabStripWindow fit;
    over.attach(fit, 0, 1);
    TabHost::fill(fit, kNine);
    EXPECT_TRUE(fit.FindNavigateButton(1)->GetRect().right <= fit.FindNavigateButton(1)->GetRect().left);
}

TEST(TabManager, HoldingAnArrowScrollsOncePerTick) {
    TabHost host(SIZE{200, 120});
    host.create();
    host.fill(kNine);
    const RECT arrow = host.strip.FindNavigateButton(1)->GetRect();
    const POINT at{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2};
    // The ticks alone account for the offset: three at 20 pixels each give -60, so neither the
    // press nor the release scrolls by itself.
    host.screen.script().move(host.strip.GetSafeHwnd(), at).down().advance(20).advance(1).advance(21).advance(21).up();
    host.screen.run();
    // No tick at exactly 20 ms; one at 21, 42 and 63.
    EXPECT_EQ(host.strip.GetScrollOffset(), -60);
}

TEST(TabManager, ClosePressCancelledClosesNothing) {
    // The function between adds its steps after the left press on the close button and before its
    // release; anything that cancels the press must leave all three tabs.
    struct Case {
        const char* what;
        std::function<void(uitest::Script&)> between;
        int expectCount;
    };
    const Case cases[] = {
        {"released over it", [](uitest::Script&) {}, 2},
        {"escape", [](uitest::Script& s) { s.key(VK_ESCAPE); }, 3},
        {"right button", [](uitest::Script& s) { s.down(1).up(1); }, 3},
    };
    for (const Case& c : cases) {
        TabHost host;
        host.create();
        host.fill({"a", "b", "c"});
        host.strip.FindNavigateButton(2)->SetVisibility(2);
        host.strip.SetCurSel(1);
        host.strip.Reposition();
        const RECT close = host.strip.FindNavigateButton(2)->GetRect();
        // Without a button of real width the press would miss it, and the cancelled cases would
        // pass for the wrong reason.
        ASSERT_GT(close.right, close.left);
        uitest::Script& s = host.screen.script();
        s.move(host.strip.GetSafeHwnd(), POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2}).down();
        c.between(s);
        s.up();
        host.screen.run();
        EXPECT_EQ(host.strip.GetItemCount(), c.expectCount) << c.what;
    }
}

// Closes tab 1 while tab 0 is selected, which tells a tab's own button apart from one acting on
// the selection. The selection must stay on tab 0.
TEST(TabManager, TabCloseButtonClosesItsOwnTab) {
    TabHost host;
    host.strip.m_closeButtonMode = 2;
    host.create();
    host.fill({"a", "b", "c"});
    host.strip.SetCurSel(0);
    uitest::Screen::pump();  // the painter places a tab's buttons as it draws the tab
    CSTKTabManagerNavigateButton* close = host.strip.GetItem(1)->GetNavigateButton(0);
    ASSERT_NE(close, nullptr);
    const RECT rc = close->GetRect();
    ASSERT_GT(rc.right, rc.left);
    const RECT tab = host.strip.GetItem(1)->GetRect();
    EXPECT_TRUE(rc.left >= tab.left && rc.right <= tab.right);
    host.screen.script().click(host.strip.GetSafeHwnd(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    host.screen.run();
    EXPECT_EQ(captionsOf(host.strip), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(host.strip.GetCurSel(), 0);
}

// In this mode the strip's close button has width only while the selected tab is closable.
// Reposition is called after each change so that the rectangle reflects it.
TEST(TabManager, CloseButtonInAutomaticModeFollowsTheSelection) {
    TabHost host;
    host.create();
    host.fill({"a", "b"});
    CSTKTabManagerNavigateButton* close = host.strip.FindNavigateButton(2);
    close->SetVisibility(1);
    host.strip.SetCurSel(0);
    host.strip.Reposition();
    EXPECT_GT(close->GetRect().right, close->GetRect().left);
    host.strip.GetItem(0)->m_bClosable = FALSE;
    host.strip.Reposition();
    EXPECT_EQ(close->GetRect().right, close->GetRect().left);
}

TEST(TabManager, DragExchangesWithEachTabCrossedThenClicks) {
    TabHost host;
    host.create();
    // Equal captions give equal widths, so the centres taken before the drag still fit after tabs
    // change places. m_dwData tells the tabs apart instead.
    host.fill({"same", "same", "same", "last"});
    for (int i = 0; i < 4; ++i)
        host.strip.GetItem(i)->m_dwData = static_cast<UINT_PTR>(i);
    CSTKTabManagerItem* dragged = host.strip.GetItem(0);
    const POINT p0 = host.centre(0), p1 = host.centre(1), p2 = host.centre(2);
    HWND hwnd = host.strip.GetSafeHwnd();
    host.screen.script().move(hwnd, p0).down().move(hwnd, p1).move(hwnd, p2).up();
    host.screen.run();
    std::vector<UINT_PTR> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(host.strip.GetItem(i)->m_dwData);
    // Crossing tab 1 turns 0, 1, 2, 3 into 1, 0, 2, 3; crossing tab 2 then gives 1, 2, 0, 3.
    EXPECT_EQ(order, (std::vector<UINT_PTR>{1, 2, 0, 3}));
    ASSERT_FALSE(host.strip.clicked.empty());
    // The item object moves with its tab, so the pointer taken before the drag still identifies
    // it. The release must click that tab, not the one it displaced.
    EXPECT_EQ(host.strip.clicked.back(), dragged);
    EXPECT_EQ(host.strip.GetSelectedItem(), dragged);
}

TEST(TabManager, TabRemovedByItsOwnClickNotificationIsSafe) {
    for (BOOL reorder : {TRUE, FALSE}) {
        TabHost host;
        host.create();
        host.fill({"a", "b", "c"});
        host.strip.SetAllowReorder(reorder);
        // The notification deletes the tab yet still returns TRUE, so the strip itself has to
        // notice that the tab is gone and skip OnItemClick. Both reorder settings are run.
        host.strip.beforeClick = [&](CSTKTabManagerItem* item) { host.strip.DeleteItem(item->GetIndex()); };
        HWND hwnd = host.strip.GetSafeHwnd();
        host.screen.script().move(hwnd, host.centre(1)).down().up();
        host.screen.run();
        EXPECT_EQ(captionsOf(host.strip), (std::vector<std::string>{"a", "c"})) << reorder;
        EXPECT_TRUE(host.strip.clicked.empty()) << reorder;
    }
}

TEST(TabManager, TooltipModeTwoShowsOnlyForCutTabs) {
    TabHost host(SIZE{200, 120});
    host.create(0, 1);  // size to fit cuts long captions
    host.fill({"ok", "a rather long caption that cannot fit", "another caption that cannot fit"});
    for (int i = 0; i < 3; ++i)
        host.strip.GetItem(i)->m_strToolTip = "tip";
    // A tab is cut when its length is below its content length. These checks make sure tab 0 fits
    // and tab 1 does not before the table depends on it.
    ASSERT_GE(host.strip.GetItem(0)->m_nLength, host.strip.GetItem(0)->m_nContentLength);
    ASSERT_LT(host.strip.GetItem(1)->m_nLength, host.strip.GetItem(1)->m_nContentLength);
    HWND hwnd = host.strip.GetSafeHwnd();
    struct Case {
        int behaviour;
        int tab;
        int expect;
    };
    // Behaviour 2 answers for cut tabs only, 1 answers even for a tab that fits, and 0 answers for
    // none. The result is the tab's index, or -1 for no tip.
    const Case cases[] = {{2, 0, -1}, {2, 1, 1}, {1, 0, 0}, {0, 1, -1}};
    for (const Case& c : cases) {
        host.strip.GetPaintManager()->m_toolBehaviour = c.behaviour;
        STKToolInfoExtra extra;
        STKToolInfo info;
        // The size and the extra pointer are set before the call, since the tip's title comes back
        // through extra.
        info.cbSize = STK_TOOLINFO_EX_SIZE;
        info.extra = &extra;
        const int id = host.strip.PerformToolHitTest(hwnd, host.centre(c.tab), &info);
        EXPECT_EQ(id, c.expect) << c.behaviour << "/" << c.tab;
        if (id >= 0) {
            EXPECT_STREQ(info.lpszText, "tip");
            EXPECT_EQ(extra.title.str(), host.strip.GetItem(c.tab)->GetCaption().str());
        }
        // The tip text belongs to the caller and is released with std::free. This also runs after
        // a miss, where a null pointer makes it do nothing.
        std::free(info.lpszText);
    }
}

TEST(TabManager, StripWindowShowsTheTipOfACutTabOnly) {
    TabHost host(SIZE{200, 120});
    RegisterControlClasses();
    host.create(0, 1);
    host.fill({"ok", "a rather long caption that cannot fit", "another caption that cannot fit"});
    for (int i = 0; i < 3; ++i)
        host.strip.GetItem(i)->m_strToolTip = "tip";
    HWND tip = host.strip.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    HWND hwnd = host.strip.GetSafeHwnd();
    struct Case {
        int tab;
        bool shown;
    };
    // The cut tab comes first, so the second case also proves that the tip disappears when the
    // pointer moves to a tab that fits.
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        // Resting for 700 ms gives the tooltip's initial delay time to pass.
        host.screen.script().move(hwnd, host.centre(c.tab)).advance(700);
        host.screen.run();
        EXPECT_EQ(IsWindowVisible(tip) != FALSE, c.shown) << c.tab;
        if (c.shown) {
            TOOLINFO ti;
            ti.cbSize = TTTOOLINFO_V1_SIZE;
            ASSERT_TRUE(SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
            // The strip registers each tip under its tab's index, so the current tool names the
            // tab being pointed at.
            EXPECT_EQ(ti.uId, UINT_PTR(c.tab));
        }
    }
}

// Passing null must leave a working painter in place: a tab added afterwards is still measured and
// gets a positive length.
TEST(TabManager, NullPainterGivesTheDefaultOne) {
    TabHost host;
    host.create();
    host.strip.SetPaintManager(nullptr);
    ASSERT_NE(host.strip.GetPaintManager(), nullptr);
    host.fill({"a"});
    EXPECT_GT(host.strip.GetItem(0)->m_nLength, 0);
}

}  // namespace
