/*
 * Drives the multi-selection tree control and the matching view through scripted mouse and
 * keyboard input, window messages and accessibility calls. A test builds a screen, an owner window
 * and a tree, inserts items, queues input on the screen's script and runs it before checking the
 * result. The set of selected items and the caret are separate states: a Ctrl+click can leave the
 * caret on an item that is not selected, so many checks read both. The owner windows record or
 * mirror the tree's notifications, which shows whether a parent could follow the selection from
 * these alone.
 */
#include "toolkit/controls/tree/TreeCtrl.h"

#include "platform/access/AccessibleNode.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include "toolkit/controls/ZOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Keeps the codes of the notifications in order of arrival and still passes each message on to the
// base class. Tests that look for a code clear the list first, so that an earlier click cannot
// satisfy the check.
class TreeOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY)
            codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> codes;
};

// A click on the item's label with Shift and Ctrl as the keys say, a
// second after anything before it (never a double click).
void clickTreeItem(uitest::Screen& screen, CTreeCtrl& tree, HTREEITEM item, UINT keys) {
    RECT r{};
    // A failed assertion leaves only this helper, not the test that called it. TRUE asks for the
    // label's rectangle instead of the whole row, so the midpoint lies on the text.
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    screen.script().advance(1000);
    if (keys & MK_SHIFT)
        screen.script().keyDown(VK_SHIFT);
    if (keys & MK_CONTROL)
        screen.script().keyDown(VK_CONTROL);
    screen.script().click(tree.GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The keys go up again within the same call; a key left down would turn the next plain click
    // into a range or a toggle.
    if (keys & MK_CONTROL)
        screen.script().keyUp(VK_CONTROL);
    if (keys & MK_SHIFT)
        screen.script().keyUp(VK_SHIFT);
    screen.run();
}

struct Trees {
    Trees() {
        owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, RECT{0, 0, 300, 400},
                    &owner, 7);
        // Multi-selection is switched on here for every user of the fixture; a test of single
        // selection has to switch it off again.
        tree.SetMultiSelect(TRUE);
    }
    // Items "0".."n-1" at the root.
    std::vector<HTREEITEM> roots(int n) {
        std::vector<HTREEITEM> items;
        for (int i = 0; i < n; ++i)
            items.push_back(tree.InsertItem(std::to_string(i).c_str()));
        return items;
    }
    void click(HTREEITEM item, UINT keys = 0) { clickTreeItem(screen, tree, item, keys); }
    // Gives positions in item order, not in the order of clicking, so expected lists are written
    // in ascending order.
    std::vector<int> selected(const std::vector<HTREEITEM>& items) {
        std::vector<int> out;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (tree.IsSelected(items[i]))
                out.push_back(static_cast<int>(i));
        return out;
    }
    // Members are destroyed in reverse order, so the tree goes before its owner and the screen
    // outlasts both.
    uitest::Screen screen;
    TreeOwner owner;
    CSTTreeCtrl tree;
};

// Each case pairs an item's position with the keys held. In the first, 3 and Shift+6 select 3 to
// 6, then Ctrl+4 takes 4 out and leaves 3, 5, 6 with the caret on 4. In the second, Shift+8 still
// measures from 3, not from 6. In the fourth, Ctrl+6 moves the start of the range, so Ctrl+Shift+8
// adds 6 to 8 and keeps 1.
TEST(TreeCtrl, ClickSequencesSelect) {
    const struct {
        const char* what;
        std::vector<std::pair<int, UINT>> clicks;
        std::vector<int> selected;
        int caret;
    } cases[] = {
        {"range then toggle", {{3, 0}, {6, MK_SHIFT}, {4, MK_CONTROL}}, {3, 5, 6}, 4},
        {"ranges start at the first click", {{3, 0}, {6, MK_SHIFT}, {8, MK_SHIFT}}, {3, 4, 5, 6, 7, 8}, 8},
        {"ctrl toggles one only", {{1, 0}, {2, MK_CONTROL}, {5, MK_CONTROL}, {2, MK_CONTROL}}, {1, 5}, 2},
        {"ctrl+shift adds a range", {{1, 0}, {6, MK_CONTROL}, {8, MK_CONTROL | MK_SHIFT}}, {1, 6, 7, 8}, 8},
        {"a plain click keeps one", {{1, 0}, {3, MK_SHIFT}, {7, 0}}, {7}, 7},
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps the selection and the range's starting item of one case
        // out of the next.
        Trees f;
        const std::vector<HTREEITEM> items = f.roots(10);
        for (const auto& click : c.clicks)
            f.click(items[static_cast<std::size_t>(click.first)], click.second);
        EXPECT_EQ(f.selected(items), c.selected) << c.what;
        EXPECT_EQ(f.tree.GetSelectedItem(), items[static_cast<std::size_t>(c.caret)]) << c.what;
        EXPECT_EQ(f.tree.CountSelected(), static_cast<int>(c.selected.size())) << c.what;
    }
}

TEST(TreeCtrl, KeyboardExtendsFromTheAnchor) {
    Trees f;
    const std::vector<HTREEITEM> items = f.roots(10);
    f.click(items[2]);
    // The anchor stays on item 2 while the caret moves to 3 and then 4.
    f.screen.script().keyDown(VK_SHIFT).key(VK_DOWN).key(VK_DOWN).keyUp(VK_SHIFT);
    f.screen.run();
    EXPECT_EQ(f.selected(items), (std::vector<int>{2, 3, 4}));
    // Letting go of Shift in between does not move the anchor, so End extends from 2 again, not
    // from 4.
    f.screen.script().keyDown(VK_SHIFT).key(VK_END).keyUp(VK_SHIFT);
    f.screen.run();
    EXPECT_EQ(f.selected(items), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    // The caret stood on 9 after End, so Up without Shift lands on 8 and drops the range.
    f.screen.script().key(VK_UP);
    f.screen.run();
    EXPECT_EQ(f.selected(items), (std::vector<int>{8})) << "a plain key keeps one";
}

// An owner that keeps the selection as the studio's Explorer does, only
// from the tree's selection-change notifications.
class MirroringOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The pointer is null until the fixture has finished creating the tree, and notifications
        // before that are only passed on.
        if (message == WM_NOTIFY && tree && reinterpret_cast<NMHDR*>(lParam)->code == TVN_SELCHANGED) {
            const auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
            // The tree is asked for the item's state while the notification is being handled, so
            // the tree has to update its selection before it notifies. An item that the caret
            // merely moved to is not added.
            if (nm->itemNew.hItem && tree->IsSelected(nm->itemNew.hItem))
                mirror.insert(nm->itemNew.hItem);
            // An item leaves the mirror only when a notification names it as the old item and the
            // tree no longer has it selected. A change that names no such item would leave a stale
            // entry here, and the comparison with the tree would fail.
            if (nm->itemOld.hItem && !tree->IsSelected(nm->itemOld.hItem))
                mirror.erase(nm->itemOld.hItem);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    CSTTreeCtrl* tree = nullptr;
    std::set<HTREEITEM> mirror;
};

// A multi-selection tree of "0".."n-1" under a mirroring owner.
struct MirroredTree {
    MirroredTree() {
        owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, RECT{0, 0, 300, 400},
                    &owner, 7);
        tree.SetMultiSelect(TRUE);
        // Set last, so mirroring starts with a tree that exists and is already in multi-selection
        // mode.
        owner.tree = &tree;
    }
    std::vector<HTREEITEM> roots(int n) {
        std::vector<HTREEITEM> items;
        for (int i = 0; i < n; ++i)
            items.push_back(tree.InsertItem(std::to_string(i).c_str()));
        return items;
    }
    uitest::Screen screen;
    MirroringOwner owner;
    CSTTreeCtrl tree;
};

// Keys that move the caret select what they move to, and the owner is told
// as it is of a click: what it keeps selected is what the tree shows.
TEST(TreeCtrl, CaretKeysSelectWhatTheyHighlightAndTellTheOwner) {
    MirroredTree f;
    const std::vector<HTREEITEM> items = f.roots(40);
    clickTreeItem(f.screen, f.tree, items[1], 0);
    uitest::Screen& screen = f.screen;
    CSTTreeCtrl& tree = f.tree;
    MirroringOwner& owner = f.owner;
    // The steps build on each other from the click on item 1: Down gives 2, Down 3, Up 2, End 39
    // and Home 0.
    const struct {
        UINT key;
        std::size_t selected;
    } steps[] = {{VK_DOWN, 2}, {VK_DOWN, 3}, {VK_UP, 2}, {VK_END, 39}, {VK_HOME, 0}, {VK_NEXT, 0}};
    for (const auto& step : steps) {
        screen.script().key(step.key);
        screen.run();
        const HTREEITEM caret = tree.GetSelectedItem();
        ASSERT_NE(caret, nullptr) << step.key;
        // Where Page Down lands depends on how many rows fit the window, so its 0 in the table is
        // not compared; the checks below still hold for whatever item it reaches.
        if (step.key != VK_NEXT)
            EXPECT_EQ(caret, items[step.selected]) << step.key;
        EXPECT_EQ(tree.CountSelected(), 1) << step.key;
        EXPECT_TRUE(tree.IsSelected(caret)) << step.key;
        // An exact match needs both halves of the mirror to work: the new item was added and the
        // one left behind was erased.
        EXPECT_EQ(owner.mirror, std::set<HTREEITEM>{caret}) << step.key;
    }
}

// Ctrl+arrows move the caret alone; Ctrl+Space adds the caret's item to
// the selection or takes it out, Space selects it alone; the owner is told.
TEST(TreeCtrl, SpaceSelectsTheCaretsItemAndCtrlSpaceTogglesIt) {
    MirroredTree f;
    const std::vector<HTREEITEM> items = f.roots(6);
    clickTreeItem(f.screen, f.tree, items[1], 0);
    uitest::Screen& screen = f.screen;
    CSTTreeCtrl& tree = f.tree;
    MirroringOwner& owner = f.owner;
    // Returns a set of handles so that it can be compared directly with the owner's mirror.
    const auto selected = [&] {
        std::set<HTREEITEM> out;
        for (HTREEITEM item : items)
            if (tree.IsSelected(item))
                out.insert(item);
        return out;
    };
    // From item 1 the two Ctrl+Downs bring the caret to 3 without selecting 2 or dropping 1;
    // Ctrl+Space then adds 3.
    screen.script().keyDown(VK_CONTROL).key(VK_DOWN).key(VK_DOWN).key(VK_SPACE).keyUp(VK_CONTROL);
    screen.run();
    EXPECT_EQ(selected(), (std::set<HTREEITEM>{items[1], items[3]}));
    EXPECT_EQ(owner.mirror, selected());
    // The caret has not moved, so the same keys now take 3 out again and leave only 1.
    screen.script().keyDown(VK_CONTROL).key(VK_SPACE).keyUp(VK_CONTROL);
    screen.run();
    EXPECT_EQ(selected(), std::set<HTREEITEM>{items[1]});
    EXPECT_EQ(owner.mirror, selected());
    // The caret is still on 3 although that item is not selected, so a plain Space selects 3 and
    // drops 1.
    screen.script().key(VK_SPACE);
    screen.run();
    EXPECT_EQ(selected(), std::set<HTREEITEM>{items[3]});
    EXPECT_EQ(owner.mirror, selected());
}

TEST(TreeCtrl, CollapseMovesTheCaretToTheBranch) {
    Trees f;
    const HTREEITEM branch = f.tree.InsertItem("branch");
    std::vector<HTREEITEM> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(f.tree.InsertItem(("child" + std::to_string(i)).c_str(), branch));
    const HTREEITEM after = f.tree.InsertItem("after");
    // The children have to be showing before they can be clicked by their label rectangles.
    f.tree.Expand(branch, static_cast<UINT>(TVE_EXPAND));
    f.click(children[0]);
    f.click(children[2], MK_SHIFT);
    f.click(after, MK_CONTROL);
    // Three children from the Shift range and the item after the branch make four.
    ASSERT_EQ(f.tree.CountSelected(), 4);
    // Ctrl takes this child out of the selection but leaves the caret on it, so the collapse hides
    // a caret that is not selected along with two children that are.
    f.click(children[1], MK_CONTROL);  // the caret inside the branch
    ASSERT_EQ(f.tree.GetSelectedItem(), children[1]);
    // Collapse by its button: left of the label.
    RECT r{};
    f.tree.GetItemRect(branch, &r, TRUE);
    // -1 means no button was found; the assertion after the loop stops the test before it could
    // click there.
    POINT button{-1, (r.top + r.bottom) / 2};
    // The button's place is found by hit testing instead of being assumed: the loop tries each x
    // on the branch's row, from the window's edge to the label, and stops at the first hit.
    for (int x = 0; x < r.left; ++x) {
        UINT hit = 0;
        f.tree.HitTest(CPoint(x, button.y), &hit);
        if (hit & TVHT_ONITEMBUTTON) {
            button.x = x;
            break;
        }
    }
    ASSERT_GE(button.x, 0);
    f.screen.script().click(f.tree.GetSafeHwnd(), button);
    f.screen.run();
    // A caret on a hidden item would be out of reach, so it moves up to the branch, while the
    // hidden children lose their selection.
    EXPECT_EQ(f.tree.GetSelectedItem(), branch);
    EXPECT_FALSE(f.tree.IsSelected(branch)) << "focused, not selected";
    for (HTREEITEM child : children)
        EXPECT_FALSE(f.tree.IsSelected(child));
    EXPECT_TRUE(f.tree.IsSelected(after)) << "outside the branch nothing changes";
}

TEST(TreeCtrl, DragFromACtrlClickSelectsAndStarts) {
    Trees f;
    const std::vector<HTREEITEM> items = f.roots(5);
    f.click(items[0]);
    RECT r{};
    f.tree.GetItemRect(items[3], &r, TRUE);
    const POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Forgets the notifications of the first click, so the code looked for at the end must come
    // from the drag.
    f.owner.codes.clear();
    // The button goes down on item 3 and stays down, so the next move is a drag and not a finished
    // Ctrl+click.
    f.screen.script().keyDown(VK_CONTROL).move(f.tree.GetSafeHwnd(), from).down();
    f.screen.script().move(f.tree.GetSafeHwnd(), POINT{from.x + 30, from.y + 30}).up().keyUp(VK_CONTROL);
    f.screen.run();
    EXPECT_TRUE(f.tree.IsSelected(items[3]));
    // Starting the drag with Ctrl held adds item 3 and does not drop item 0.
    EXPECT_TRUE(f.tree.IsSelected(items[0]));
    EXPECT_NE(std::find(f.owner.codes.begin(), f.owner.codes.end(), static_cast<UINT>(-407)), f.owner.codes.end());
}

TEST(TreeCtrl, RubberBandBelowTheWindowScrollsAndKeepsSelecting) {
    Trees f;
    // The tree is made only 120 high, so forty items do not fit and a pointer at y = 200 is 80
    // pixels below its lower edge.
    f.tree.MoveWindow(RECT{0, 0, 300, 120}, TRUE);
    const std::vector<HTREEITEM> items = f.roots(40);
    RECT first{};
    f.tree.GetItemRect(items[1], &first, TRUE);
    // Starting 40 pixels past the label's end puts the press beside the text, so it opens a
    // selection rectangle instead of clicking or dragging the item.
    const POINT from{first.right + 40, (first.top + first.bottom) / 2};  // right of the label
    f.screen.script().move(f.tree.GetSafeHwnd(), from).down();
    // The pointer rests below the window while 400 milliseconds pass, which gives the tree time to
    // scroll without further mouse movement.
    f.screen.script().move(f.tree.GetSafeHwnd(), POINT{20, 200}).advance(400);
    f.screen.script().move(f.tree.GetSafeHwnd(), POINT{20, 200}).up();
    f.screen.run();
    EXPECT_NE(f.tree.GetFirstVisibleItem(), items[0]) << "the tree scrolled";
    const std::vector<int> selected = f.selected(items);
    ASSERT_FALSE(selected.empty());
    // The rectangle began on item 1's row, so item 0 above it stays out even after scrolling.
    EXPECT_EQ(selected.front(), 1);
    EXPECT_GT(selected.back(), 6) << "items below the first view are selected";
    // Each selected position must be one more than the last, so items that scrolled past may not
    // be skipped.
    for (std::size_t i = 1; i < selected.size(); ++i)
        EXPECT_EQ(selected[i], selected[i - 1] + 1);
}

TEST(TreeCtrl, FindHonoursWholeWords) {
    Trees f;
    // For the whole word "ab" in any case, "cab" fails on the letter before it and "ab_x" on the
    // underscore, which counts as part of a word, so "x ab" at position 2 is the first hit.
    const char* labels[] = {"cab", "ab_x", "x ab", "abc", "AB"};
    std::vector<HTREEITEM> items;
    for (const char* label : labels)
        items.push_back(f.tree.InsertItem(label));
    const struct {
        const char* text;
        BOOL matchCase, wholeWord;
        int found;  // -1 none
    } cases[] = {
        {"ab", FALSE, TRUE, 2}, {"ab", FALSE, FALSE, 0}, {"ab", TRUE, TRUE, 2},
        {"AB", TRUE, TRUE, 4},  {"", FALSE, FALSE, -1},  {"zz", FALSE, FALSE, -1},
    };
    for (const auto& c : cases) {
        // The search goes down and includes the item it starts from: without whole words, "ab" is
        // found in "cab" at position 0, the starting item itself. An empty text finds nothing.
        const HTREEITEM found = f.tree.FindTextItem(c.text, c.matchCase, c.wholeWord, TRUE, items[0]);
        EXPECT_EQ(found, c.found < 0 ? nullptr : items[static_cast<std::size_t>(c.found)]) << c.text;
    }
    // Searching up wraps to the last item; a branch search looks inside.
    EXPECT_EQ(f.tree.FindTextItem("ab", FALSE, TRUE, FALSE, items[1]), items[4]);
    const HTREEITEM inner = f.tree.InsertItem("deep ab", items[3]);
    EXPECT_EQ(f.tree.FindTextInBranch("ab", FALSE, TRUE, items[3]), inner);
    // Item 0 has no children, so a search limited to its branch finds nothing, although matching
    // labels exist elsewhere in the tree.
    EXPECT_EQ(f.tree.FindTextInBranch("ab", FALSE, TRUE, items[0]), nullptr);
}

TEST(TreeCtrl, ColoursFollowStateAndDeletedItemsForgetTheirs) {
    Trees f;
    // The rows also show which state wins. A disabled style overrides the focused selection's
    // highlight, a drop target is highlighted even without focus, and a selection without focus is
    // coloured only when TVS_SHOWSELALWAYS is set.
    const struct {
        UINT state;
        BOOL focused;
        DWORD style;
        int fill;  // a system colour index, -1 the default
        int text;
    } cases[] = {
        {0, TRUE, 0, -1, -1},
        {TVIS_SELECTED, TRUE, 0, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
        {TVIS_DROPHILITED, FALSE, 0, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
        {TVIS_SELECTED, FALSE, TVS_SHOWSELALWAYS, COLOR_BTNFACE, COLOR_WINDOWTEXT},
        {TVIS_SELECTED, FALSE, 0, -1, -1},
        {TVIS_SELECTED, TRUE, WS_DISABLED, COLOR_GRAYTEXT, COLOR_BTNFACE},
    };
    const COLORREF def = RGB(1, 2, 3);
    for (const auto& c : cases) {
        EXPECT_EQ(f.tree.GetStateFillColor(c.state, c.focused, c.style, def), c.fill < 0 ? def : GetSysColor(c.fill));
        EXPECT_EQ(f.tree.GetStateTextColor(c.state, c.focused, c.style, def), c.text < 0 ? def : GetSysColor(c.text));
    }

    const HTREEITEM red = f.tree.InsertItem("red");
    f.tree.SetItemTextColor(red, RGB(255, 0, 0));
    LOGFONT lf{};
    lf.lfHeight = -14;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Sans");
    f.tree.SetItemLogFont(red, lf);
    EXPECT_EQ(f.tree.GetItemTextColor(red), RGB(255, 0, 0));
    // Setting the text colour leaves the fill unset; the two are kept apart.
    EXPECT_EQ(f.tree.GetItemFillColor(red), STTreeNoColor);
    LOGFONT back{};
    EXPECT_TRUE(f.tree.GetItemLogFont(red, &back));
    f.tree.DeleteItem(red);
    // The attributes have to go with the item. If they stayed and a later item were given the same
    // handle, it would show the deleted one's colour and font.
    EXPECT_FALSE(f.tree.HasItemAttributes(red));
    const HTREEITEM fresh = f.tree.InsertItem("fresh");
    EXPECT_EQ(f.tree.GetItemTextColor(fresh), STTreeNoColor) << "a new item has no colour of its own";
    EXPECT_FALSE(f.tree.GetItemLogFont(fresh, &back));

    f.tree.SetItemBoldState(fresh, TRUE);
    EXPECT_TRUE(f.tree.IsItemBold(fresh));
    // Makes any pending paint run now, with the bold item in place; no result is checked after it.
    UpdateWindow(f.tree.GetSafeHwnd());
}

// In multi-select mode the item calls read and write the tree's own
// selection: what clicks select shows as TVIS_SELECTED, and TVIS_SELECTED
// set through the item joins the selection without moving the caret.
TEST(TreeCtrl, ItemStateAndTheTreesSelectionAgree) {
    Trees f;
    const std::vector<HTREEITEM> items = f.roots(6);
    f.click(items[1]);
    f.click(items[3], MK_CONTROL);
    const struct {
        const char* what;
        int item;
        UINT state;  // what SetItemState writes; 99: a Ctrl+click instead
        std::vector<int> selected;
    } steps[] = {
        {"clicks show", -1, 0, {1, 3}},
        {"set through the item", 4, TVIS_SELECTED, {1, 3, 4}},
        {"cleared through the item", 1, 0, {3, 4}},
        {"the caret deselected by Ctrl+click", 3, 99, {4}},
    };
    // The steps share one tree, so each expected list includes the effect of the steps before it.
    // The first has item -1 and changes nothing: it only reads what the two clicks left.
    for (const auto& step : steps) {
        if (step.item >= 0 && step.state == 99)
            f.click(items[static_cast<std::size_t>(step.item)], MK_CONTROL);
        else if (step.item >= 0)
            EXPECT_TRUE(f.tree.SetItemState(items[static_cast<std::size_t>(step.item)], step.state, TVIS_SELECTED))
                << step.what;
        std::vector<int> byState;
        // Bold is asked for along with the selection, so the answer must still carry the right
        // selection bit when the mask holds other bits.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (f.tree.GetItemState(items[i], TVIS_SELECTED | TVIS_BOLD) & TVIS_SELECTED)
                byState.push_back(static_cast<int>(i));
        EXPECT_EQ(byState, step.selected) << step.what;
        EXPECT_EQ(f.selected(items), step.selected) << step.what;
        // The caret was put on item 3 by the second click. Setting item 4, clearing item 1 and
        // even deselecting item 3 itself must leave it there.
        EXPECT_EQ(f.tree.GetSelectedItem(), items[3]) << step.what << ": the caret stays";
    }
    // Other bits still reach the control; a bad handle changes nothing.
    EXPECT_TRUE(f.tree.SetItemState(items[0], TVIS_BOLD | TVIS_SELECTED, TVIS_BOLD | TVIS_SELECTED));
    EXPECT_TRUE(f.tree.IsItemBold(items[0]));
    EXPECT_TRUE(f.tree.IsSelected(items[0]));
    EXPECT_FALSE(f.tree.SetItemState(nullptr, TVIS_SELECTED, TVIS_SELECTED));
    // Items 4 and 0 are selected; the call with the null handle added nothing.
    EXPECT_EQ(f.tree.CountSelected(), 2);
}

// What an assistive client reads of the tree's items: each item of the
// selection is selected and the tree's selection lists them all, however
// they were chosen; the client's own choice (its select call or an item's
// "activate") selects the item alone, as a plain click does, and the owner
// hears it. The focus is the caret's only. A single-select tree's selection
// is its caret.
TEST(TreeCtrl, AssistiveClientsReadAndMakeTheSelection) {
    enum How { kClick, kCtrlClick, kClientSelect, kClientActivate };
    // Each step is an item's position and the way it is chosen, and the caret is listed apart from
    // the selection. In the second case two Ctrl+clicks on 4 add it and take it out again, leaving
    // 1 and 3 selected with the caret on 4.
    const struct {
        const char* what;
        bool multi;
        std::vector<std::pair<int, How>> steps;
        std::vector<int> selected;
        int caret;
    } cases[] = {
        {"two clicked", true, {{1, kClick}, {3, kCtrlClick}}, {1, 3}, 3},
        {"the caret deselected", true, {{1, kClick}, {3, kCtrlClick}, {4, kCtrlClick}, {4, kCtrlClick}}, {1, 3}, 4},
        {"the client selects one", true, {{1, kClick}, {3, kCtrlClick}, {2, kClientSelect}}, {2}, 2},
        {"the client activates one", true, {{1, kClick}, {0, kClientActivate}}, {0}, 0},
        {"then a Ctrl+click adds", true, {{2, kClientSelect}, {4, kCtrlClick}}, {2, 4}, 4},
        {"a single-select tree", false, {{1, kClick}, {3, kClientSelect}}, {3}, 3},
    };
    for (const auto& c : cases) {
        Trees f;
        f.tree.SetMultiSelect(c.multi ? TRUE : FALSE);
        const std::vector<HTREEITEM> items = f.roots(5);
        // The Focused state is checked further down, so the tree window is given the keyboard
        // focus before the steps begin.
        SetFocus(f.tree.GetSafeHwnd());
        const a11y::AccessibleNode view = a11y::AccessibleNode::ofWindow(f.tree.GetSafeHwnd());
        ASSERT_EQ(view.children().size(), items.size()) << c.what;
        for (const auto& step : c.steps) {
            const HTREEITEM item = items[static_cast<std::size_t>(step.first)];
            // The items are all roots, so a child node's position under the tree's node equals the
            // item's position in the list.
            const a11y::AccessibleNode node = view.children()[static_cast<std::size_t>(step.first)];
            // Cleared before each step, so a selection change found after a client's choice was
            // caused by that choice and not by an earlier click.
            f.owner.codes.clear();
            switch (step.second) {
            case kClick: f.click(item); break;
            case kCtrlClick: f.click(item, MK_CONTROL); break;
            case kClientSelect: EXPECT_TRUE(node.select()) << c.what; break;
            case kClientActivate: EXPECT_TRUE(node.runAction(0)) << c.what; break;
            }
            if (step.second == kClientSelect || step.second == kClientActivate)
                EXPECT_NE(std::find(f.owner.codes.begin(), f.owner.codes.end(), TVN_SELCHANGED), f.owner.codes.end())
                    << c.what << ": the owner hears the choice";
        }
        EXPECT_EQ(f.selected(items), c.selected) << c.what;
        EXPECT_EQ(f.tree.GetSelectedItem(), items[static_cast<std::size_t>(c.caret)]) << c.what;
        std::vector<int> selectedNodes, focusedNodes, listed;
        const std::vector<a11y::AccessibleNode> nodes = view.children();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].states().has(a11y::State::Selected))
                selectedNodes.push_back(static_cast<int>(i));
            if (nodes[i].states().has(a11y::State::Focused))
                focusedNodes.push_back(static_cast<int>(i));
        }
        // The tree's own list of selected children is a second route to the same answer, so both
        // it and the state of each node are compared with the expected positions.
        for (const a11y::AccessibleNode& n : view.selectedChildren())
            listed.push_back(n.indexInParent());
        EXPECT_EQ(selectedNodes, c.selected) << c.what;
        EXPECT_EQ(listed, c.selected) << c.what;
        // Exactly one node may be focused, and it is the caret's even where that item is not
        // selected.
        EXPECT_EQ(focusedNodes, std::vector<int>{c.caret}) << c.what;
    }
    // A deleted item selects nothing and changes nothing.
    Trees f;
    const std::vector<HTREEITEM> items = f.roots(3);
    f.click(items[1]);
    const HTREEITEM gone = f.tree.InsertItem("gone");
    f.tree.DeleteItem(gone);
    // The handle is used after its item was deleted: the message must answer 0, and the click's
    // selection of item 1 must survive.
    EXPECT_EQ(SendMessage(f.tree.GetSafeHwnd(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(gone)), 0);
    EXPECT_EQ(f.selected(items), std::vector<int>{1});
}

// Hot tracking follows the mouse over icons and labels, paints the hot
// item's text in the hot-light colour, and ends when the mouse leaves.
TEST(TreeCtrl, HotTrackingFollowsTheMouse) {
    uitest::Screen screen;
    TreeOwner owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
    CSTTreeCtrl tree;
    // The tree covers only 200 by 300 of the 300 by 400 owner, so the point (290, 390) used later
    // lies over the owner and outside the tree.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_TRACKSELECT, RECT{0, 0, 200, 300}, &owner, 7));
    std::vector<HTREEITEM> items;
    for (const char* label : {"alpha", "beta", "gamma"})
        items.push_back(tree.InsertItem(label));
    // Measured once, before any mouse movement; the test neither scrolls nor expands anything, so
    // the rectangles stay valid.
    RECT text[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tree.GetItemRect(items[static_cast<std::size_t>(i)], &text[i], TRUE));
    auto middle = [&](int i) { return POINT{(text[i].left + text[i].right) / 2, (text[i].top + text[i].bottom) / 2}; };
    // Pixels of the hot-light colour in an item's text rectangle.
    auto hotPixels = [&](int i) {
        // Moving the mouse only marks items for repainting, so the paint is carried out before the
        // pixels are read.
        UpdateWindow(tree.GetSafeHwnd());
        const PixelBuffer pixels = uitest::Screen::snapshot(tree.GetSafeHwnd());
        int n = 0;
        for (int y = text[i].top; y < text[i].bottom; ++y)
            for (int x = text[i].left; x < text[i].right; ++x)
                n += colorFromPixel(pixels.pixel(x, y)) == GetSysColor(COLOR_HOTLIGHT);
        return n;
    };
    const struct {
        const char* what;
        POINT at;
        bool outside;  // the move goes to the owner, far from the tree
        int hot;       // -1 none
    } moves[] = {
        {"onto a label", middle(1), false, 1},
        {"onto another", middle(2), false, 2},
        {"below the items", POINT{50, 250}, false, -1},
        {"back", middle(0), false, 0},
        {"out of the window", POINT{290, 390}, true, -1},
    };
    for (const auto& m : moves) {
        // The 200 milliseconds after each move give the tree time to notice that the mouse has
        // left it.
        screen.script().move(m.outside ? owner.GetSafeHwnd() : tree.GetSafeHwnd(), m.at).advance(200);
        screen.run();
        EXPECT_EQ(tree.m_hHot, m.hot < 0 ? nullptr : items[static_cast<std::size_t>(m.hot)]) << m.what;
        // All three items are checked after every move, so the item that was hot before must have
        // been repainted in its normal colour.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hotPixels(i) > 0, i == m.hot) << m.what << ", item " << i;
    }
}

// The label's edit box follows its item when the tree is resized; Enter
// toggles the caret's branch.
TEST(TreeCtrl, EditBoxFollowsAResizeAndEnterTogglesTheBranch) {
    Trees f;
    // The fixture creates its tree without TVS_EDITLABELS, which label editing needs, so the style
    // is added to the live window.
    SetWindowLongPtr(f.tree.GetSafeHwnd(), GWL_STYLE,
                     static_cast<LONG_PTR>(GetWindowLongPtr(f.tree.GetSafeHwnd(), GWL_STYLE) | TVS_EDITLABELS));
    const HTREEITEM branch = f.tree.InsertItem("branch");
    f.tree.InsertItem("leaf", branch);
    const HTREEITEM other = f.tree.InsertItem("other");
    const HWND edit = f.tree.EditLabel(other);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(f.tree.m_hEdited, other);
    RECT before{};
    GetWindowRect(edit, &before);
    // The box is first pushed to a place away from its label. Otherwise it could already be in
    // position, and the check would pass even if the resize did nothing.
    MoveWindow(edit, 150, 300, before.right - before.left, before.bottom - before.top, TRUE);
    f.tree.MoveWindow(RECT{0, 0, 280, 380}, TRUE);
    RECT label{}, now{};
    ASSERT_TRUE(f.tree.GetItemRect(other, &label, TRUE));
    GetWindowRect(edit, &now);
    POINT at{now.left, now.top};
    // The box's position was read in screen coordinates and the label's in the tree's, so one is
    // converted before they are compared.
    ScreenToClient(f.tree.GetSafeHwnd(), &at);
    // The box belongs 3 pixels left of the label and 1 above it.
    EXPECT_EQ(at.x, label.left - 3);
    EXPECT_EQ(at.y, label.top - 1);
    EXPECT_EQ(now.right - now.left, before.right - before.left) << "the size stays";
    // TRUE cancels the edit, so no edit box is open when Enter is tried on the branch.
    f.tree.EndEditLabelNow(TRUE);

    f.tree.SelectItem(branch);
    // The branch starts collapsed: the first Enter expands it and the second collapses it again.
    for (bool expanded : {true, false}) {
        MSG msg{};
        msg.hwnd = f.tree.GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        // The key is handed over as a message loop would do it, before dispatch, and not sent to
        // the window.
        f.tree.PreTranslateMessage(&msg);
        EXPECT_EQ((f.tree.GetItemState(branch, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, expanded);
    }
}

// The view is the tree view window itself and behaves as the control does.
TEST(TreeView, IsATreeViewWindowWithTheTreesBehaviour) {
    uitest::Screen screen;
    TreeOwner owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
    // Created with new and not deleted in the test; destroying the owner at the end takes the
    // view's window with it.
    auto* view = new CSTTreeView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, &owner, 8));
    char cls[64] = {};
    GetClassName(view->GetSafeHwnd(), cls, sizeof cls);
    // The view's own window has the tree view class, so it is not a frame around a separate child
    // control.
    EXPECT_STREQ(cls, WC_TREEVIEW);
    // The border was not among the styles passed to Create, so the view adds it.
    EXPECT_TRUE(view->GetStyle() & WS_BORDER);
    view->SetMultiSelect(TRUE);
    // The view hands out a plain CTreeCtrl, and the same click helper works on it as on the
    // control.
    CTreeCtrl& tree = view->GetTreeCtrl();
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 8; ++i)
        items.push_back(tree.InsertItem(std::to_string(i).c_str()));
    for (const auto& click : std::vector<std::pair<int, UINT>>{{3, 0}, {6, MK_SHIFT}, {4, MK_CONTROL}})
        clickTreeItem(screen, tree, items[static_cast<std::size_t>(click.first)], click.second);
    std::vector<HTREEITEM> selected;
    view->CollectSelected(&selected);
    // The clicks are those of the control's first case: 3 to 6 without 4, collected in tree order,
    // with the caret on 4.
    EXPECT_EQ(selected, (std::vector<HTREEITEM>{items[3], items[5], items[6]}));
    EXPECT_EQ(tree.GetSelectedItem(), items[4]);
    // Colours and their forgetting work on the view's items too.
    view->SetItemTextColor(items[0], RGB(255, 0, 0));
    tree.DeleteItem(items[0]);
    EXPECT_FALSE(view->HasItemAttributes(items[0]));
    // Destroyed here, while the owner object and the screen still exist.
    owner.DestroyWindow();
}

// The control and the view raise their tooltip when it shows, without
// activating it; other notifications leave it where it is.
TEST(TreeView, TheTooltipComesToTheTopWhenItShows) {
    uitest::Screen screen;
    TreeOwner owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
    CSTTreeCtrl control;
    ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &owner, 7));
    auto* view = new CSTTreeView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{100, 0, 200, 100}, &owner, 8));
    // The first two cases send the same code to the control and to the view. The third sends
    // another code, so a tree that raised the tooltip on any notification would fail it.
    const struct {
        const char* what;
        HWND tree;
        UINT code;
        bool raised;
    } cases[] = {
        {"control", control.GetSafeHwnd(), TTN_SHOW, true},
        {"view", view->GetSafeHwnd(), TTN_SHOW, true},
        {"another code", control.GetSafeHwnd(), TTN_POP, false},
    };
    for (const auto& c : cases) {
        CWnd tip, cover;
        const char* cls = AfxRegisterWndClass(0);
        tip.CreateEx(0, cls, "tip", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr);
        cover.CreateEx(0, cls, "cover", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
        // The cover is created after the tip and so lies above it. This is confirmed first,
        // because a tip already on top would prove nothing.
        ASSERT_TRUE(controls_test::topLevelAbove(cover.GetSafeHwnd(), tip.GetSafeHwnd()));
        const HWND active = GetActiveWindow();
        // The tip is named as the sender, which is how the tree learns which window to raise.
        NMHDR header{tip.GetSafeHwnd(), 0, c.code};
        SendMessage(c.tree, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        EXPECT_EQ(controls_test::topLevelAbove(tip.GetSafeHwnd(), cover.GetSafeHwnd()), c.raised) << c.what;
        // Raising the tip must not take activation from the window that had it before the message.
        EXPECT_EQ(GetActiveWindow(), active) << c.what;
    }
    owner.DestroyWindow();
}

}  // namespace
