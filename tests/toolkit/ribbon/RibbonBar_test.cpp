/*
 * Exercises the ribbon bar as a model without a window: tabs and their context headers, the
 * quick-access row, keyboard tips, the system popup's lists and the caption of a fake frame. A
 * test typically fills a bar, calls CalcHeight for a width, then sends keys, clicks or commands
 * and reads the state back. Rectangles and the visibility of quick-access controls come from that
 * layout, so it has to run before they are read and again after a change. Several tests run from
 * tables whose rows hold the input next to the expected result.
 */
#include "RibbonFixture.h"
#include "toolkit/ribbon/system/RibbonSystemPopup.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VNT;
using namespace ribbontest;

namespace {

// A context tab: colour and caption.
struct TabSpec {
    // Colour 0 with an empty caption stands for a plain tab in the tables below.
    int color;
    const char* context;
};

struct HeaderCase {
    const char* what;
    std::vector<TabSpec> tabs;
    int width;
    // Expected number of headers after the layout.
    int headers;
};

// Tabs share a header only when they are neighbours and agree in both colour and caption. When the
// headers do not fit they all go, not just the last: five need 5 x 40 = 200 of the 202 px, six
// would need 240 and none is left.
const HeaderCase kHeaderCases[] = {
    {"same colour and caption", {{1, "Table"}, {1, "Table"}}, 800, 1},
    {"different captions", {{1, "Table"}, {1, "Chart"}}, 800, 2},
    {"different colours", {{1, "Table"}, {2, "Table"}}, 800, 2},
    {"plain tab between", {{1, "Table"}, {0, ""}, {1, "Table"}}, 800, 2},
    {"no context", {{0, ""}, {0, ""}}, 800, 0},
    // 202 px of free caption: five headers of 40 fit, six do not.
    {"room for 40 px each", {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}}, 260, 5},
    {"no room for 40 px each", {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}, {6, "F"}}, 260, 0},
};

TEST(RibbonTabs, ContextHeadersPerArrangement) {
    for (const HeaderCase& c : kHeaderCases) {
        CSTKRibbonBar bar;
        // A plain tab always leads, so the context tabs never start the row; their ids count on
        // from 2.
        addGroup(bar.AddTab(1, "Home"), 1, 1);
        int id = 2;
        for (const TabSpec& spec : c.tabs) {
            CSTKRibbonTab* tab = bar.AddTab(id, "T" + std::to_string(id));
            ++id;
            tab->contextColor = spec.color;
            tab->SetContextCaption(spec.context);
        }
        bar.CalcHeight(c.width);
        EXPECT_EQ(static_cast<int>(bar.GetContextHeaders().size()), c.headers) << c.what;
        for (const CSTKRibbonTabContextHeader& header : bar.GetContextHeaders()) {
            EXPECT_GE(RectWidth(header.rect), 40) << c.what;
            // Compares addresses, so the loop has to bind the header by reference; a copy would
            // never match the pointer the tab holds.
            EXPECT_EQ(header.firstTab->contextHeader, &header);
            EXPECT_EQ(header.caption, header.firstTab->GetContextCaption());
        }
    }
}

// The two context tabs stand last in the row, after Home and Insert, so a click on their header
// has to move the selection away from the start. The ids are out of order on purpose of the check:
// position counts, not id.
TEST(RibbonTabs, SharedHeaderSpansItsTabsAndSelectsTheFirst) {
    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "Home"), 1, 1);
    bar.AddTab(4, "Insert");
    CSTKRibbonTab* first = bar.AddTab(2, "Design");
    CSTKRibbonTab* second = bar.AddTab(3, "Layout");
    for (CSTKRibbonTab* tab : {first, second}) {
        tab->contextColor = 3;
        tab->SetContextCaption("Table Tools");
    }
    bar.CalcHeight(800);
    ASSERT_EQ(bar.GetContextHeaders().size(), 1u);
    const CSTKRibbonTabContextHeader& header = bar.GetContextHeaders()[0];
    EXPECT_EQ(header.lastTab, second);
    EXPECT_EQ(header.rect.left, first->rect.left);
    EXPECT_EQ(header.rect.right, second->rect.right);
    // Five pixels inside the header's corner, above the tabs themselves; the header picks its
    // first tab even though it also spans the second.
    bar.OnLButtonDown(header.rect.left + 5, header.rect.top + 5, win::POINT{0, 0});
    EXPECT_EQ(bar.GetSelectedTab(), first);
    EXPECT_EQ(CSTKRibbonTab(9, "x").GetContextCaption(), "");
}

// A refused switch must leave selection, layout count, control visibility and rectangles as they
// were, and must not report a change. The same switch then succeeds once the handler is gone.
TEST(RibbonTabs, VetoChangesNothing) {
    CSTKRibbonBar bar;
    CSTKRibbonGroup* home = addGroup(bar.AddTab(1, "Home"), 1, 2);
    CSTKRibbonGroup* view = addGroup(bar.AddTab(2, "View"), 2, 2);
    bar.CalcHeight(600);
    // A copy, not a reference, so that a later layout could not change the value compared against.
    const win::RECT homeRect = home->GetControls()[0]->rect;
    int changed = 0;
    bar.onTabChanging = [](CSTKRibbonTab*) { return true; };
    bar.onTabChanged = [&](CSTKRibbonTab*) { ++changed; };
    // Read after the first layout, so any further one caused by the refused switch would show.
    const int layouts = bar.LayoutCount();
    EXPECT_FALSE(bar.SetSelectedTab(1));
    EXPECT_EQ(bar.GetSelectedIndex(), 0);
    EXPECT_EQ(bar.LayoutCount(), layouts);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(home->GetControls()[0]->IsVisible());
    EXPECT_EQ(home->GetControls()[0]->rect, homeRect);
    // The hide field is a set of flags, so the test masks out the one for controls on an
    // unselected tab and ignores the others.
    EXPECT_EQ(view->GetControls()[0]->hide & kRibbonHideOtherTab, kRibbonHideOtherTab);
    bar.onTabChanging = nullptr;
    EXPECT_TRUE(bar.SetSelectedTab(1));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(home->GetControls()[0]->hide & kRibbonHideOtherTab, kRibbonHideOtherTab);
    EXPECT_TRUE(view->GetControls()[0]->IsVisible());
}

// Hiding the selected tab falls back to the first tab that can still be selected. With both hidden
// the selection is null, which callers of GetSelectedTab must expect.
TEST(RibbonTabs, HidingTheSelectedTabSelectsTheFirstSelectable) {
    CSTKRibbonBar bar;
    CSTKRibbonTab* home = bar.AddTab(1, "Home");
    CSTKRibbonTab* view = bar.AddTab(2, "View");
    bar.SetSelectedTab(1);
    bar.SetTabVisible(view, false);
    EXPECT_EQ(bar.GetSelectedTab(), home);
    bar.SetTabVisible(home, false);
    EXPECT_EQ(bar.GetSelectedTab(), nullptr);
}

TEST(RibbonQuickAccess, DuplicatesAndLockedControls) {
    CSTKRibbonBar bar;
    const CSTKRibbonControl save(50, "Save");
    EXPECT_NE(bar.AddToQuickAccess(save), nullptr);
    // The second add of the same control is refused with null and leaves the row at one entry,
    // until duplicates are allowed.
    EXPECT_EQ(bar.AddToQuickAccess(save), nullptr);
    EXPECT_EQ(bar.GetQuickAccessControls().size(), 1u);
    bar.allowQuickAccessDuplicates = true;
    EXPECT_NE(bar.AddToQuickAccess(save), nullptr);

    // Keeps the menu's order and drops invisible items, so whole id lists can be compared below.
    const auto visibleIds = [](const std::vector<STKRibbonMenuItem>& items) {
        std::vector<int> ids;
        for (const STKRibbonMenuItem& item : items)
            if (item.visible)
                ids.push_back(item.id);
        return ids;
    };
    CSTKRibbonControl locked(60, "Locked");
    locked.flags = kRibbonFlagLocked;
    // A locked control is offered neither 9605 nor 9606, and a temporary one is not offered 9606.
    const std::vector<int> lockedIds = visibleIds(bar.CreateQuickAccessMenu(&locked));
    EXPECT_EQ(std::count(lockedIds.begin(), lockedIds.end(), 9605), 0);
    EXPECT_EQ(std::count(lockedIds.begin(), lockedIds.end(), 9606), 0);
    CSTKRibbonControl temporary(61, "Temp");
    temporary.temporary = true;
    const std::vector<int> tempIds = visibleIds(bar.CreateQuickAccessMenu(&temporary));
    EXPECT_EQ(std::count(tempIds.begin(), tempIds.end(), 9606), 0);
    CSTKRibbonControl plain(62, "Plain");
    // 9606 shows for a control outside the quick-access row; for one already in it, as in the next
    // check, 9605 takes its place. The other three ids stay the same.
    EXPECT_EQ(visibleIds(bar.CreateQuickAccessMenu(&plain)), (std::vector<int>{9606, 9607, 9608, 9612}));
    EXPECT_EQ(visibleIds(bar.CreateQuickAccessMenu(bar.GetQuickAccessControls()[0].get())),
              (std::vector<int>{9605, 9607, 9608, 9612}));
}

// The menu of the customise button lists the default controls as candidates under a bold heading,
// with a check mark on those already in the row.
TEST(RibbonQuickAccess, CustomiseMenu) {
    CSTKRibbonBar bar;
    const CSTKRibbonControl* button = bar.GetQuickAccessCustomizeButton();
    std::vector<STKRibbonMenuItem> items = bar.CreateQuickAccessMenu(button);
    // Without default controls: no candidates and no heading.
    for (const STKRibbonMenuItem& item : items)
        EXPECT_FALSE(item.visible && (item.id == 9614 || item.id == 9613)) << item.id;
    bar.defaultQuickAccessControls.push_back(std::make_shared<CSTKRibbonControl>(70, "Undo"));
    bar.defaultQuickAccessControls.push_back(std::make_shared<CSTKRibbonControl>(71, "Redo"));
    // Only Redo is put in the row, so it alone should be checked while Undo is not.
    bar.AddToQuickAccess(*bar.defaultQuickAccessControls[1]);
    items = bar.CreateQuickAccessMenu(button);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].id, 9614);
    EXPECT_TRUE(items[0].visible && items[0].bold);
    EXPECT_EQ(items[1].caption, "Undo");
    EXPECT_FALSE(items[1].checked);
    EXPECT_EQ(items[2].caption, "Redo");
    EXPECT_TRUE(items[2].checked);
    // Sending a candidate's id as a command adds it: the row goes from Redo alone to two controls.
    bar.OnQuickAccessCommand(70, nullptr);
    EXPECT_EQ(bar.GetQuickAccessControls().size(), 2u);
    bar.allowQuickAccessCustomization = false;
    items = bar.CreateQuickAccessMenu(button);
    // With customisation off the item may be absent; only its caption is checked if it is there.
    for (const STKRibbonMenuItem& item : items)
        if (item.id == 9607)
            EXPECT_EQ(item.caption, "Customize");
}

// A ribbon with `count` quick-access controls, laid out `width` wide.
void fillQuickAccess(CSTKRibbonBar& bar, int count, int width) {
    addGroup(bar.AddTab(1, "&Home"), 1, 1);
    // Ids from 500 up let the tests tell these controls from the others when they pick out tips.
    for (int i = 0; i < count; ++i)
        bar.AddToQuickAccess(CSTKRibbonControl(500 + i, "Q" + std::to_string(i)));
    // Laid out last, because the width decides which of the added controls stay visible.
    bar.CalcHeight(width);
}

TEST(RibbonQuickAccess, OverflowLeavesFromTheRightIntoThePopupInOrder) {
    CSTKRibbonBar bar;
    // Limit 400 - 3 x 26: 11 controls of 23 px from x 49.
    fillQuickAccess(bar, 20, 400);
    const auto& controls = bar.GetQuickAccessControls();
    // The limit is 400 - 78 = 322. Eleven controls end at 49 + 11 x 23 = 302 and fit; a twelfth
    // would end at 325.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(controls[i]->IsVisible(), i < 11) << i;
    // The two buttons swap: while controls overflow, the more button shows and the customise
    // button moves into the popup.
    EXPECT_TRUE(bar.GetQuickAccessMoreButton()->IsVisible());
    EXPECT_FALSE(bar.GetQuickAccessCustomizeButton()->IsVisible());
    const std::vector<STKRibbonControlPtr> popup = bar.CreateQuickAccessMorePopup();
    // The 20 - 11 = 9 controls left over, and the customise button as the last entry.
    ASSERT_EQ(popup.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(popup[i]->id, 511 + i);
        // They count as visible in the popup although the row had no room for them.
        EXPECT_TRUE(popup[i]->IsVisible());
    }
    EXPECT_EQ(popup.back()->id, kRibbonIdQuickAccessCustomize);
    // Everything fits at 800.
    bar.CalcHeight(800);
    EXPECT_TRUE(controls.back()->IsVisible());
    EXPECT_FALSE(bar.GetQuickAccessMoreButton()->IsVisible());
}

struct TipCase {
    int controls;
    int width;
    // Expected tip texts, in the order of the row.
    std::vector<std::string> tips;
};

// The first nine controls take 1 to 9, the next nine 01 to 09. That makes 18 tips, so the last two
// of 20 controls get none even with room for all. At 300 px the limit is 300 - 78 = 222: seven
// controls end at 49 + 7 x 23 = 210, an eighth would end at 233.
const TipCase kTipCases[] = {
    {3, 800, {"1", "2", "3"}},
    {12, 800, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "01", "02", "03"}},
    {20, 800, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "01", "02", "03", "04", "05", "06", "07", "08", "09"}},
    // Overflowed controls take no number.
    {20, 300, {"1", "2", "3", "4", "5", "6", "7"}},
};

TEST(RibbonKeyboard, QuickAccessTipsPerControlCount) {
    for (const TipCase& c : kTipCases) {
        CSTKRibbonBar bar;
        fillQuickAccess(bar, c.controls, c.width);
        ASSERT_TRUE(bar.OnAltKey(0x12));
        std::vector<std::string> texts;
        // Tips of tabs have no quick-access control behind them, so the null check and the id
        // filter leave just the row's own.
        for (const STKRibbonKeyboardTip& tip : bar.GetKeyboardTips())
            if (tip.control && tip.control->id >= 500)
                texts.push_back(tip.text);
        EXPECT_EQ(texts, c.tips) << c.controls << " at " << c.width;
    }
}

// A digit goes by position in the row, not by what is shown. At 300 px only seven controls fit,
// yet '9' runs the ninth, without the tips having been started first. A disabled control is not
// run, and its key is reported as not handled.
TEST(RibbonKeyboard, DigitsReachControlsHiddenForLackOfRoom) {
    CSTKRibbonBar bar;
    fillQuickAccess(bar, 20, 300);
    CSTKRibbonControl& ninth = *bar.GetQuickAccessControls()[8];
    ASSERT_FALSE(ninth.IsVisible());
    EXPECT_TRUE(bar.OnAltKey('9'));
    EXPECT_EQ(ninth.executed, 1);
    bar.GetQuickAccessControls()[1]->enabled = false;
    EXPECT_FALSE(bar.OnAltKey('2'));
}

// Covers who takes the keys: a bar without tabs refuses, a normal bar focuses the tab row, and a
// minimised bar tracks keys without a focused row or a selected tab.
TEST(RibbonKeyboard, AltAndMnemonics) {
    CSTKRibbonBar none;
    EXPECT_FALSE(none.OnAltKey(0x12));
    EXPECT_TRUE(none.GetKeyboardTips().empty());

    CSTKRibbonBar bar;
    addGroup(bar.AddTab(1, "&Home"), 1, 1);
    addGroup(bar.AddTab(2, "Plain"), 2, 1);
    addGroup(bar.AddTab(3, "&View"), 3, 1);
    bar.AddSystemButton("F");
    bar.CalcHeight(800);
    EXPECT_TRUE(bar.OnAltKey(0x79));
    EXPECT_TRUE(bar.IsTabRowFocused());
    int tabTips = 0;
    for (const STKRibbonKeyboardTip& tip : bar.GetKeyboardTips())
        tabTips += tip.tab ? 1 : 0;
    // The tab without a mnemonic in its caption gets a tip as well.
    EXPECT_EQ(tabTips, 3);
    // Letters match in either case: 'v' finds "&View" at index 2, and the tips move on to the
    // second level.
    EXPECT_TRUE(bar.OnAltKey('v'));
    EXPECT_EQ(bar.GetSelectedIndex(), 2);
    EXPECT_EQ(bar.GetTipLevel(), 2);
    // No tab caption marks a P, since "Plain" has no ampersand; the 'h' is refused with the second
    // argument true.
    EXPECT_FALSE(bar.OnAltKey('P'));
    EXPECT_FALSE(bar.OnAltKey('h', true));

    // Tracking is ended so that the minimised part starts afresh and not from the second level.
    bar.EndTracking();
    bar.SetMinimized(true);
    EXPECT_TRUE(bar.OnAltKey(0x12));
    EXPECT_TRUE(bar.IsTracking());
    EXPECT_FALSE(bar.IsTabRowFocused());
    EXPECT_EQ(bar.GetSelectedTab(), nullptr);
}

TEST(RibbonKeyboard, TypedTipsRunTheirControls) {
    CSTKRibbonBar bar;
    CSTKRibbonGroup* group = bar.AddTab(1, "&Home")->AddGroup(1, "Edit");
    CSTKRibbonControl* paste = group->Add(10, "&Paste");
    CSTKRibbonControl* cut = group->Add(11, "Cu&t");
    for (int i = 0; i < 12; ++i)
        bar.AddToQuickAccess(CSTKRibbonControl(500 + i, "Q"));
    bar.CalcHeight(900);
    // Level 1: "02" is the eleventh quick-access control.
    ASSERT_TRUE(bar.OnAltKey(0x12));
    // The first character of a two-character tip is accepted and held; nothing runs until the
    // second one completes it.
    EXPECT_TRUE(bar.OnAltKey('0'));
    EXPECT_TRUE(bar.OnAltKey('2'));
    EXPECT_EQ(bar.GetQuickAccessControls()[10]->executed, 1);
    // The '2' must not be taken alone, or the control with tip "2" at index 1 would run instead of
    // the one at index 10.
    EXPECT_EQ(bar.GetQuickAccessControls()[1]->executed, 0);
    // Level 2 after the tab's letter: the controls' mnemonics.
    bar.EndTracking();
    // Ending the tracking dropped the tips, so they have to be started again before the tab's
    // letter.
    ASSERT_TRUE(bar.OnAltKey(0x12));
    ASSERT_TRUE(bar.OnAltKey('H'));
    EXPECT_EQ(bar.GetTipLevel(), 2);
    EXPECT_TRUE(bar.OnAltKey('t'));
    EXPECT_EQ(cut->executed, 1);
    EXPECT_EQ(paste->executed, 0);
}

TEST(RibbonKeyboard, MinimisedTabPopupShowsItsSecondLevelTips) {
    // The tab reached by its level-1 tip and by its letter alike.
    for (const bool byTip : {true, false}) {
        // A new bar for each way in, as the execution counts and the open popup would otherwise
        // carry over.
        CSTKRibbonBar bar;
        CSTKRibbonTab* home = bar.AddTab(1, "&Home");
        CSTKRibbonGroup* group = home->AddGroup(1, "Edit");
        CSTKRibbonControl* paste = group->Add(10, "&Paste");
        CSTKRibbonControl* cut = group->Add(11, "Cu&t");
        bar.AddTab(2, "&View");
        bar.SetMinimized(true);
        bar.CalcHeight(600);
        ASSERT_TRUE(bar.OnAltKey(0x12));
        EXPECT_EQ(bar.GetTipLevel(), 1);
        if (byTip) {
            // A copy is needed: running the tab's tip opens the popup and replaces the bar's list
            // with second-level tips while the loop is still going.
            const std::vector<STKRibbonKeyboardTip> level1 = bar.GetKeyboardTips();
            for (const STKRibbonKeyboardTip& tip : level1)
                if (tip.tab == home)
                    bar.OnKeyboardTip(tip);
        } else {
            ASSERT_TRUE(bar.OnAltKey('H'));
        }
        ASSERT_EQ(bar.GetTabPopup(), home) << byTip;
        // The popup's tips: its controls, placed in the popup's own
        // coordinates (the groups laid out from its top-left corner).
        EXPECT_EQ(bar.GetTipLevel(), 2) << byTip;
        std::vector<CSTKRibbonControl*> targets;
        for (const STKRibbonKeyboardTip& tip : bar.GetKeyboardTips()) {
            // The group's popup button has its tip, hidden while the group
            // shows its controls.
            if (!tip.visible)
                continue;
            targets.push_back(tip.control);
            // Measured from the popup's top, a tip lies within the height of the groups.
            EXPECT_LT(tip.point.y, bar.GetGroupsHeight()) << tip.text;
        }
        // Compares order as well as content: the tips follow the order in which the controls were
        // added.
        EXPECT_EQ(targets, (std::vector<CSTKRibbonControl*>{paste, cut})) << byTip;
        // Its letter runs the control and the popup closes.
        EXPECT_TRUE(bar.OnAltKey('T'));
        EXPECT_EQ(cut->executed, 1) << byTip;
        EXPECT_EQ(paste->executed, 0) << byTip;
        EXPECT_EQ(bar.GetTabPopup(), nullptr) << byTip;
        EXPECT_FALSE(bar.IsTracking()) << byTip;
        EXPECT_TRUE(bar.GetKeyboardTips().empty()) << byTip;
    }
}

TEST(RibbonKeyboard, GroupTipsAndCollapsedControls) {
    CSTKRibbonBar bar;
    bar.minimumFrameSize = 0;
    CSTKRibbonTab* tab = bar.AddTab(1, "Home");
    for (int g = 1; g <= 3; ++g)
        addGroup(tab, g, 3);
    // Narrow enough that the last of the three groups collapses to its popup button.
    bar.CalcHeight(170);
    const std::vector<STKRibbonKeyboardTip> tips = bar.CreateGroupKeyboardTips(tab);
    const CSTKRibbonGroup& last = *tab->Groups().Items()[2];
    for (const STKRibbonKeyboardTip& tip : tips) {
        // The button of the collapsed group carries the group's tip.
        if (tip.control == last.popupButton.get())
            EXPECT_EQ(tip.text, "ZG");
        // A control inside the collapsed group keeps a tip that is not shown, and running that tip
        // still executes the control.
        if (tip.control == last.GetControls()[0].get()) {
            EXPECT_FALSE(tip.visible);
            bar.OnKeyboardTip(tip);
        }
    }
    // Also proves that the loop met the control's tip exactly once; without this the checks inside
    // could be skipped unnoticed.
    EXPECT_EQ(last.GetControls()[0]->executed, 1);
}

// Captions carry number and file name without the folder. Entries 1 to 9 have their digit as
// mnemonic, the tenth its 0, and from the eleventh there is none.
TEST(RibbonSystemPopup, RecentFileCaptions) {
    CSTKRibbonSystemPopup popup;
    std::vector<std::string> paths;
    for (int i = 1; i <= 11; ++i)
        paths.push_back("/home/user/place" + std::to_string(i) + ".vnt");
    // The ampersand in the name has to be doubled in the caption, or it would mark a mnemonic; the
    // tooltip keeps the path as it is.
    paths[2] = "/tmp/R&D.vnt";
    popup.RefreshRecentFiles(paths, 16);
    ASSERT_EQ(popup.recentItems.size(), 11u);
    const std::pair<int, const char*> expected[] = {
        {0, "&1 place1.vnt"}, {2, "&3 R&&D.vnt"}, {8, "&9 place9.vnt"}, {9, "1&0 place10.vnt"}, {10, "11 place11.vnt"}};
    for (const auto& [index, caption] : expected) {
        EXPECT_EQ(popup.recentItems[index]->caption, caption);
        EXPECT_EQ(popup.recentItems[index]->id, kRibbonIdFirstRecentFile + index);
    }
    EXPECT_EQ(popup.recentItems[2]->tooltip, "/tmp/R&D.vnt");
    // An empty path ends the list; the capacity bounds it.
    paths[4].clear();
    // Index 4 is empty, so four entries remain although six more paths follow. Each refresh
    // replaces the earlier list.
    popup.RefreshRecentFiles(paths, 16);
    EXPECT_EQ(popup.recentItems.size(), 4u);
    // Here the capacity of 2 is reached before the empty path.
    popup.RefreshRecentFiles(paths, 2);
    EXPECT_EQ(popup.recentItems.size(), 2u);
}

TEST(RibbonSystemPopup, BottomButtonsRightAligned) {
    CSTKRibbonSystemPopup popup;
    popup.Layout(300, 200);
    popup.bottomButtons.push_back(std::make_shared<CSTKRibbonControl>(1, "Options"));
    popup.bottomButtons.push_back(std::make_shared<CSTKRibbonControl>(2, "Exit"));
    // Buttons get their rectangles from a layout, so it is run again after they are added.
    popup.Layout(300, 200);
    const win::RECT& exit = popup.bottomButtons[1]->rect;
    const win::RECT& options = popup.bottomButtons[0]->rect;
    // The last button stands rightmost, ending at 295. It runs from 171 + 4 = 175 to 197, and the
    // one before it ends 6 px to its left.
    EXPECT_EQ(exit.right, 300 - 6 + 1);
    EXPECT_EQ(exit.top, 200 - 29 + 4);
    EXPECT_EQ(exit.bottom, 197);
    EXPECT_EQ(options.right, exit.left - 6);
}

struct CaptionButtonCase {
    const char* what;
    bool systemMenu;
    bool toolWindow;
    bool minimizeBox;
    bool maximizeBox;
    bool maximised;
    // Expected button commands in the bar's order, the close button first.
    std::vector<int> ids;
};

// Without a system menu there are no buttons at all, and a tool window keeps only close. A
// maximised frame swaps maximise for restore. A missing maximise box does not remove the button
// but disables it.
const CaptionButtonCase kCaptionButtons[] = {
    {"no system menu", false, false, true, true, false, {}},
    {"tool window", true, true, true, true, false, {kRibbonScClose}},
    {"normal", true, false, true, true, false, {kRibbonScClose, kRibbonScMaximize, kRibbonScMinimize}},
    {"maximised", true, false, true, true, true, {kRibbonScClose, kRibbonScRestore, kRibbonScMinimize}},
    {"no maximise box", true, false, true, false, false, {kRibbonScClose, kRibbonScMaximize, kRibbonScMinimize}},
};

TEST(RibbonCaption, CaptionButtonsByFrameStyle) {
    for (const CaptionButtonCase& c : kCaptionButtons) {
        CSTKRibbonBar bar;
        FakeFrame frame;
        frame.systemMenu = c.systemMenu;
        frame.toolWindow = c.toolWindow;
        frame.minimizeBox = c.minimizeBox;
        frame.maximizeBox = c.maximizeBox;
        frame.maximised = c.maximised;
        bar.SetFrameIntegration(&frame);
        addGroup(bar.AddTab(1, "Home"), 1, 1);
        bar.CalcHeight(800);
        std::vector<int> ids;
        for (const auto& button : bar.GetCaptionButtons()) {
            ids.push_back(button->id);
            // A maximised frame has no such button, so the enabled state is checked only where it
            // exists.
            if (button->id == kRibbonScMaximize)
                EXPECT_EQ(button->enabled, c.maximizeBox) << c.what;
            EXPECT_LE(button->rect.right, 800);
        }
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

// The hit code decides the command. At y 10 the code is 2 and a press moves the frame; at y 1 it
// is 12, which is added to the size base. A maximised frame does neither.
TEST(RibbonCaption, MaximisedFrameRestoresButNeverMoves) {
    CSTKRibbonBar bar;
    FakeFrame frame;
    bar.SetFrameIntegration(&frame);
    addGroup(bar.AddTab(1, "Home"), 1, 1);
    bar.CalcHeight(800);
    const int x = (bar.titleRect.left + bar.titleRect.right) / 2;
    EXPECT_EQ(bar.CaptionHitTest(x, 10), 2);
    EXPECT_EQ(bar.CaptionHitTest(x, 1), 12);
    bar.OnLButtonDown(x, 10, win::POINT{0, 0});
    bar.OnLButtonDown(x, 1, win::POINT{0, 0});
    EXPECT_EQ(frame.commands, (std::vector<int>{kRibbonScMove, kRibbonScSizeBase + 12}));
    frame.commands.clear();
    frame.maximised = true;
    // The width stays at 800 while the frame's state has changed, so the layout is invalidated
    // before it is asked for again.
    bar.Invalidate();
    bar.CalcHeight(800);
    // The upper edge no longer sizes; it counts as plain caption.
    EXPECT_EQ(bar.CaptionHitTest(x, 1), 2);
    bar.OnLButtonDown(x, 10, win::POINT{0, 0});
    EXPECT_TRUE(frame.commands.empty());
    bar.OnLButtonDblClk(x, 10, win::POINT{0, 0});
    // The double click restores, with the hit code 2 combined into the command.
    EXPECT_EQ(frame.commands, (std::vector<int>{kRibbonScRestore | 2}));
    // A caption button posts its command.
    frame.commands.clear();
    // The close button is first in the list, as in the table of caption buttons.
    const CSTKRibbonControl& close = *bar.GetCaptionButtons()[0];
    bar.OnLButtonDown(close.rect.left + 2, close.rect.top + 2, win::POINT{0, 0});
    EXPECT_EQ(frame.commands, (std::vector<int>{kRibbonScClose}));
}

// The title is far wider than the bar, once with an empty quick-access row and once with six
// controls taking room from it.
TEST(RibbonCaption, LongTitleIsCutToTheFreeArea) {
    for (int quick : {0, 6}) {
        CSTKRibbonBar bar;
        FakeFrame frame;
        frame.title = std::string(300, 'W');
        bar.SetFrameIntegration(&frame);
        fillQuickAccess(bar, quick, 600);
        EXPECT_GE(bar.titleRect.left, bar.captionFreeRect.left) << quick;
        EXPECT_LE(bar.titleRect.right, bar.captionFreeRect.right) << quick;
        // The title is shortened, not dropped.
        EXPECT_GT(RectWidth(bar.titleRect), 0);
        EXPECT_FALSE(RectsMeet(bar.titleRect, bar.quickAccessRect)) << quick;
    }
}

}  // namespace
