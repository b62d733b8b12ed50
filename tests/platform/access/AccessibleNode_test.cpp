// What assistive programs see of windows on the headless screen: the
// platform controls' roles, names, states and actions; a tree view's and a
// list box's items, and the events they raise when their selection moves;
// an object a window hands out through the accessibility library; and
// paths from outside that name nothing.
#include "platform/access/AccessibleNode.h"

#include "platform/access/Oleacc.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlTest.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/editor/CodeEditWindow.h"
#include "platform/editor/EditorMessages.h"
#include "platform/window/Modules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace win;
using a11y::AccessibleNode;
using a11y::Role;
using a11y::State;

namespace {

// Each test gets a fresh fixture, so the control classes are registered before its body runs and
// make() can create windows by class name. The tests also use the inherited frame, which is the
// parent of the windows they make, and parent, which records the commands and notifications those
// windows send.
class AccessibleWindows : public ctltest::ControlTest {
protected:
    AccessibleWindows() { RegisterControlClasses(); }

    // Appends an item after its siblings and returns its handle, which later calls use as a parent
    // or a selection target. The mask marks the text as the one valid field of the item, so the
    // others may stay unset. The cast is there because the structure's text pointer is not const.
    HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text) {
        TVINSERTSTRUCT in;
        in.hParent = parent;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
    }

    // Keeps the order of the nodes, so comparing the result checks both which children there are
    // and how they are ordered.
    static std::vector<std::string> names(const std::vector<AccessibleNode>& nodes) {
        std::vector<std::string> all;
        for (const AccessibleNode& n : nodes)
            all.push_back(n.name());
        return all;
    }
};

// Builds one window for each kind of control, then compares the node of each with a row of the
// table. The check marks, the disabling and the focus are set up first because the rows expect
// their effects.
TEST_F(AccessibleWindows, ControlsAnswerByTheirClass) {
    const HWND ok = make("Button", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 1, "OK");
    const HWND grid = make("Button", BS_AUTOCHECKBOX, RECT{10, 40, 90, 60}, 2, "Grid");
    SendMessage(grid, BM_SETCHECK, BST_CHECKED, 0);
    const HWND edit = make("Edit", 0, RECT{100, 10, 200, 30}, 3, "abc");
    const HWND label = make("Static", 0, RECT{100, 40, 200, 60}, 4, "Name:");
    const HWND off = make("Button", BS_PUSHBUTTON, RECT{10, 70, 90, 94}, 5, "Off");
    const HWND marked = make("Button", BS_PUSHBUTTON, RECT{10, 100, 90, 124}, 6, "&Fish && Chips...");
    const HWND radio = make("Button", BS_AUTORADIOBUTTON, RECT{10, 130, 90, 150}, 7, "Near");
    const HWND mixed = make("Button", BS_AUTO3STATE, RECT{10, 160, 90, 180}, 8, "Some");
    SendMessage(mixed, BM_SETCHECK, BST_INDETERMINATE, 0);
    EnableWindow(off, FALSE);
    SetFocus(edit);

    // The states in has must be present and those in hasNot absent; a state in neither list is
    // left unchecked. Actions are compared in full, so an empty list means the control offers
    // none. The edit's expected name is empty although its window text is "abc", because that text
    // is its value, which is checked further down.
    const struct {
        const char* what;
        HWND hwnd;
        Role role;
        const char* name;
        std::vector<State> has, hasNot;
        std::vector<std::string> actions;
    } kCases[] = {
        {"a push button",
         ok,
         Role::PushButton,
         "OK",
         {State::Enabled, State::Showing, State::Focusable},
         {State::Checked, State::Checkable, State::Focused},
         {"click"}},
        {"a checked box",
         grid,
         Role::CheckBox,
         "Grid",
         {State::Checkable, State::Checked, State::Enabled},
         {},
         {"click"}},
        {"an unchecked radio button",
         radio,
         Role::RadioButton,
         "Near",
         {State::Checkable},
         {State::Checked},
         {"click"}},
        {"a box checked in part",
         mixed,
         Role::CheckBox,
         "Some",
         {State::Checkable, State::Indeterminate},
         {State::Checked},
         {"click"}},
        {"a focused edit", edit, Role::Text, "", {State::Focused, State::Editable, State::SingleLine}, {}, {}},
        {"a label", label, Role::Label, "Name:", {State::Visible, State::Showing}, {State::Focusable}, {}},
        {"a button with a mnemonic", marked, Role::PushButton, "Fish & Chips...", {State::Enabled}, {}, {"click"}},
        {"a disabled button",
         off,
         Role::PushButton,
         "Off",
         {State::Visible},
         {State::Enabled, State::Sensitive},
         {"click"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const AccessibleNode node = AccessibleNode::ofWindow(c.hwnd);
        ASSERT_EQ(node.kind(), AccessibleNode::Kind::Window);
        EXPECT_EQ(node.role(), c.role);
        EXPECT_EQ(node.name(), c.name);
        for (State s : c.has)
            EXPECT_TRUE(node.states().has(s)) << static_cast<unsigned>(s);
        for (State s : c.hasNot)
            EXPECT_FALSE(node.states().has(s)) << static_cast<unsigned>(s);
        EXPECT_EQ(node.actions(), c.actions);
        // A node's path finds it again; its parent is the frame.
        EXPECT_EQ(AccessibleNode::fromPath(node.path()).name(), c.name);
        // Even a control with nothing inside it must know the way up, since a client can start
        // from a node it was handed and climb to the window around it.
        EXPECT_EQ(node.parentPath(), AccessibleNode::ofWindow(frame).path());
    }

    // The flag tells a control that has a text, perhaps an empty one, from a control that has
    // none; the returned string alone could not.
    bool hasText = false;
    EXPECT_EQ(AccessibleNode::ofWindow(edit).valueText(&hasText), "abc");
    EXPECT_TRUE(hasText);
    RECT placed{};
    GetWindowRect(ok, &placed);
    // Extents are in screen coordinates, so the left edge is compared with GetWindowRect and not
    // with the 10 passed to make(). The width does not depend on the origin: 90 - 10 = 80.
    const a11y::Rect extents = AccessibleNode::ofWindow(ok).extents();
    EXPECT_EQ(extents.x, placed.left);
    EXPECT_EQ(extents.width, 80);
    // The point is in screen coordinates too. Five pixels in from the corner lies well within the
    // 80 by 24 button.
    EXPECT_EQ(AccessibleNode::ofWindow(frame).childAtPoint(placed.left + 5, placed.top + 5).name(), "OK");

    // The button's action clicks it: the parent hears BN_CLICKED.
    EXPECT_TRUE(AccessibleNode::ofWindow(ok).runAction(0));
    // This has to stop the test on failure, because back() on an empty list of commands is
    // undefined.
    ASSERT_EQ(parent.count(BN_CLICKED), 1);
    EXPECT_EQ(parent.commands.back().from, ok);
    // A push button has one action, at index 0, so index 1 is past the end and must report
    // failure.
    EXPECT_FALSE(AccessibleNode::ofWindow(ok).runAction(1));
}

// An edit and the code editor show their text (through the text interface,
// not as a name), and where the caret is.
TEST_F(AccessibleWindows, EditorsShowTheirTextAndCaret) {
    // The code editor's class has a registration of its own, which must come before the make()
    // call that names the class.
    RegisterCodeEditClass();
    const HWND edit = make("Edit", ES_MULTILINE, RECT{0, 0, 200, 100}, 1, "line one\r\nline two");
    // Equal start and end give an empty selection, which leaves just the caret, here after the
    // four letters of "line".
    SendMessage(edit, EM_SETSEL, 4, 4);
    const HWND code = make(kCodeEditClass, 0, RECT{0, 100, 300, 300}, 2);
    // The two bytes c3 a9 are one character in UTF-8. Counted in characters, print("h is 8 long
    // and the accented letter ends at 9, so position 9 is just before the closing quote. Counted
    // in bytes, 9 would fall in the middle of that letter, so this text shows up a mix of the two
    // units.
    SendMessage(code, CE_SETTEXT, 0, reinterpret_cast<LPARAM>("print(\"h\xc3\xa9\")"));
    SendMessage(code, CE_GOTOPOS, 9, 0);

    const struct {
        const char* what;
        HWND hwnd;
        std::string text;
        int caret;
    } kCases[] = {
        {"an edit", edit, "line one\r\nline two", 4},
        {"the code editor", code, "print(\"h\xc3\xa9\")", 9},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const AccessibleNode node = AccessibleNode::ofWindow(c.hwnd);
        EXPECT_EQ(node.role(), Role::Text);
        EXPECT_TRUE(node.isText());
        EXPECT_EQ(node.name(), "");
        bool has = false;
        EXPECT_EQ(node.valueText(&has), c.text);
        EXPECT_TRUE(has);
        EXPECT_EQ(node.caretOffset(), c.caret);
        EXPECT_TRUE(node.states().has(State::MultiLine));
        EXPECT_TRUE(node.states().has(State::Editable));
    }
}

TEST_F(AccessibleWindows, ATreeViewListsItsItemsAndExpandsThem) {
    const HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS, RECT{0, 0, 300, 200});
    const HTREEITEM workspace = insert(tree, TVI_ROOT, "Workspace");
    insert(tree, workspace, "Camera");
    insert(tree, workspace, "Base");
    insert(tree, TVI_ROOT, "Lighting");

    const AccessibleNode view = AccessibleNode::ofWindow(tree);
    EXPECT_EQ(view.role(), Role::Tree);
    // Only the top level is listed here: Camera and Base belong to Workspace and appear as
    // children of its node, not of the view.
    const std::vector<AccessibleNode> roots = view.children();
    EXPECT_EQ(names(roots), (std::vector<std::string>{"Workspace", "Lighting"}));
    ASSERT_EQ(roots.size(), 2u);
    const AccessibleNode& item = roots[0];
    EXPECT_EQ(item.role(), Role::TreeItem);
    // The second action depends on the item having children. Workspace has two and offers it;
    // Lighting has none, so activating is all it can do.
    EXPECT_EQ(item.actions(), (std::vector<std::string>{"activate", "expand or contract"}));
    EXPECT_EQ(roots[1].actions(), (std::vector<std::string>{"activate"}));
    EXPECT_TRUE(item.states().has(State::Collapsed));
    EXPECT_FALSE(item.states().has(State::Selected));

    // Index 1 is "expand or contract" in the list checked above. The outcome is read from a node
    // looked up again by path, which also shows that expanding an item leaves its path valid.
    EXPECT_TRUE(item.runAction(1));
    const AccessibleNode expanded = AccessibleNode::fromPath(item.path());
    EXPECT_TRUE(expanded.states().has(State::Expanded));
    EXPECT_EQ(names(expanded.children()), (std::vector<std::string>{"Camera", "Base"}));
    EXPECT_EQ(expanded.children()[1].parentPath(), item.path());

    // Index 0 is "activate", which for a tree item means selecting it.
    EXPECT_TRUE(item.runAction(0));
    EXPECT_TRUE(AccessibleNode::fromPath(item.path()).states().has(State::Selected));
}

TEST_F(AccessibleWindows, ListBoxItemsAreListItems) {
    // Each case: the list's style; which item is selected first (-1 none);
    // then the item the client selects, and what is selected afterwards.
    const struct {
        const char* what;
        DWORD style;
        long first;
        long chosen;
        bool selects;
        std::vector<bool> after;
        int selChanges;
    } kCases[] = {
        {"a list of one selection", LBS_NOTIFY, 0, 2, true, {false, false, true}, 1},
        {"a list of several", LBS_NOTIFY | LBS_MULTIPLESEL, 0, 2, true, {true, false, true}, 1},
        {"the selected item again", LBS_NOTIFY, 2, 2, true, {false, false, true}, 0},
        {"a quiet list", 0, -1, 1, true, {false, true, false}, 0},
        {"a list without selection", LBS_NOTIFY | LBS_NOSEL, -1, 1, false, {false, false, false}, 0},
    };
    // Raised before each use, so the lists get the ids 11, 12 and so on.
    int id = 10;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The commands are counted for each case by itself; without this, a selection change from
        // an earlier list would be added to the next count.
        parent.commands.clear();
        const HWND list = make("ListBox", c.style | WS_VSCROLL, RECT{0, 0, 200, 60}, ++id);
        for (const char* text : {"Standard", "Run", "Camera"})
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The two kinds of list take the index in different places. LB_SETSEL wants TRUE in wParam
        // and the index in lParam, while LB_SETCURSEL wants the index in wParam. A first of -1
        // sends nothing and leaves the list without a selection.
        if (c.first >= 0)
            SendMessage(list, (c.style & LBS_MULTIPLESEL) ? LB_SETSEL : LB_SETCURSEL,
                        (c.style & LBS_MULTIPLESEL) ? TRUE : static_cast<WPARAM>(c.first),
                        (c.style & LBS_MULTIPLESEL) ? static_cast<LPARAM>(c.first) : 0);

        const AccessibleNode view = AccessibleNode::ofWindow(list);
        EXPECT_EQ(view.role(), Role::List);
        const std::vector<AccessibleNode> items = view.children();
        EXPECT_EQ(names(items), (std::vector<std::string>{"Standard", "Run", "Camera"}));
        ASSERT_EQ(items.size(), 3u);
        const AccessibleNode& chosen = items[static_cast<std::size_t>(c.chosen)];
        EXPECT_EQ(chosen.role(), Role::ListItem);
        EXPECT_EQ(chosen.actions(), (std::vector<std::string>{"select"}));
        // The same flag is expected twice: as the Selectable state, and below as the result of
        // running the action. A list with LBS_NOSEL must neither offer the selection nor claim to
        // have made it.
        EXPECT_EQ(chosen.states().has(State::Selectable), c.selects);
        EXPECT_EQ(chosen.parentPath(), view.path());
        EXPECT_EQ(AccessibleNode::fromPath(chosen.path()).name(), chosen.name());

        EXPECT_EQ(chosen.runAction(0), c.selects);
        // Every item is checked, not just the chosen one, because the styles differ in what
        // happens to the old selection. With item 0 selected and item 2 chosen, a single-selection
        // list ends with 2 alone, while a multiple-selection list ends with both 0 and 2.
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(AccessibleNode::fromPath(items[i].path()).states().has(State::Selected), c.after[i]) << i;
        // The setup messages above send no LBN_SELCHANGE, so the count comes from the action
        // alone. It stays 0 when the chosen item was already selected, and when the list lacks
        // LBS_NOTIFY even though its selection did move.
        EXPECT_EQ(parent.count(LBN_SELCHANGE), c.selChanges);
        DestroyWindow(list);
    }
}

// Where the items are, which of them show, and an owner-drawn list that
// keeps no strings (its items are there, without names).
TEST_F(AccessibleWindows, ListItemsHaveTheirPlaces) {
    // The list is 40 pixels high and gets ten items, so the first shows and the last is scrolled
    // out of sight; the state checks below rely on this.
    const HWND list = make("ListBox", WS_VSCROLL, RECT{0, 0, 200, 40});
    for (int i = 0; i < 10; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line"));
    const std::vector<AccessibleNode> items = AccessibleNode::ofWindow(list).children();
    ASSERT_EQ(items.size(), 10u);
    RECT first{};
    // LB_GETITEMRECT answers in the list's client coordinates, while extents are in screen
    // coordinates, so the corner is converted before the two are compared.
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    POINT corner{first.left, first.top};
    ClientToScreen(list, &corner);
    EXPECT_EQ(items[0].extents().x, corner.x);
    EXPECT_EQ(items[0].extents().y, corner.y);
    EXPECT_EQ(items[0].extents().height, first.bottom - first.top);
    EXPECT_TRUE(items[0].states().has(State::Showing));
    // Showing and Visible differ here: an item scrolled out of view is not Showing but is still
    // Visible, as nothing has hidden it.
    EXPECT_FALSE(items[9].states().has(State::Showing));
    EXPECT_TRUE(items[9].states().has(State::Visible));
    // The search starts at the frame and must go down through the list to the item itself, not
    // stop at the list's window.
    EXPECT_EQ(AccessibleNode::ofWindow(frame).childAtPoint(corner.x + 2, corner.y + 2).path(), items[0].path());

    const HWND drawn = make("ListBox", LBS_OWNERDRAWFIXED, RECT{0, 100, 200, 160}, 2);
    // An owner-drawn list without LBS_HASSTRINGS stores lParam as plain item data. The 7 is
    // therefore a number and no pointer to text, and asking for the item's name must not treat it
    // as one.
    SendMessage(drawn, LB_ADDSTRING, 0, 7);
    const std::vector<AccessibleNode> plain = AccessibleNode::ofWindow(drawn).children();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].name(), "");
}

// The events a tree view and a list box raise when their selection moves:
// what the accessibility bridge hears, and the node each names.
struct HeardEvent {
    DWORD event;
    HWND hwnd;
    LONG objectId;
    LONG childId;
};
// The event sink is a plain function and can't capture anything, so it reaches the running test's
// vector through this pointer. The vector is a local of that test, so the pointer must not outlive
// it; while it is null, events are dropped.
std::vector<HeardEvent>* heardEvents = nullptr;

void hearEvent(DWORD event, HWND hwnd, LONG objectId, LONG childId) {
    if (heardEvents)
        heardEvents->push_back(HeardEvent{event, hwnd, objectId, childId});
}

TEST_F(AccessibleWindows, SelectionMovesAreHeard) {
    std::vector<HeardEvent> heard;
    heardEvents = &heard;
    setWinEventSink(&hearEvent);
    const HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS, RECT{0, 0, 300, 200});
    const HTREEITEM workspace = insert(tree, TVI_ROOT, "Workspace");
    insert(tree, workspace, "Camera");
    const HTREEITEM base = insert(tree, workspace, "Base");
    const HWND list = make("ListBox", LBS_NOTIFY, RECT{0, 200, 200, 280}, 2);
    for (const char* text : {"Standard", "Run"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Filters the whole record afresh on each call, so the result grows as the test goes on and
    // keeps the order in which the events came.
    const auto selection = [&](HWND from) {
        std::vector<LONG> ids;
        for (const HeardEvent& e : heard)
            if (e.hwnd == from && e.event == EVENT_OBJECT_SELECTION && e.objectId == OBJID_CLIENT)
                ids.push_back(e.childId);
        return ids;
    };
    // A window taking the focus for itself is reported with CHILDID_SELF. Leaving those out keeps
    // just the events that name an item.
    const auto focus = [&](HWND from) {
        std::vector<LONG> ids;
        for (const HeardEvent& e : heard)
            if (e.hwnd == from && e.event == EVENT_OBJECT_FOCUS && e.childId != CHILDID_SELF)
                ids.push_back(e.childId);
        return ids;
    };

    // A tree item selected by a program: a selection event naming it; the
    // bridge finds the item's node from the number (its path goes through
    // its parent, expanded by the selection).
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(base));
    ASSERT_EQ(selection(tree).size(), 1u);
    // The tree does not have the focus yet, so a selection made by a program must not claim that
    // the focus moved.
    EXPECT_TRUE(focus(tree).empty());
    const LONG id = selection(tree)[0];
    // The event carries a number and not a handle, so the mapping has to agree in both directions:
    // from the item to the number that was heard, and from that number back to the same item.
    EXPECT_EQ(SendMessage(tree, TVM_MAPHTREEITEMTOACCID, reinterpret_cast<WPARAM>(base), 0), id);
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_MAPACCIDTOHTREEITEM, static_cast<WPARAM>(id), 0));
    EXPECT_EQ(item, base);
    const AccessibleNode node = AccessibleNode::ofTreeItem(tree, item);
    EXPECT_EQ(node.name(), "Base");
    EXPECT_EQ(node.path(), AccessibleNode::ofWindow(tree).children()[0].children()[1].path());
    EXPECT_TRUE(node.states().has(State::Selected));
    // Selecting it again changes nothing and says nothing.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(base));
    EXPECT_EQ(selection(tree).size(), 1u);

    // In a focused tree the user's move also moves the focus.
    SetFocus(tree);
    // The selection is on Base, the second child of the expanded Workspace, so the up key moves it
    // to Camera.
    SendMessage(tree, WM_KEYDOWN, VK_UP, 0);
    ASSERT_EQ(selection(tree).size(), 2u);
    EXPECT_EQ(focus(tree), std::vector<LONG>{selection(tree)[1]});
    EXPECT_EQ(AccessibleNode::ofTreeItem(
                  tree, reinterpret_cast<void*>(
                            SendMessage(tree, TVM_MAPACCIDTOHTREEITEM, static_cast<WPARAM>(selection(tree)[1]), 0)))
                  .name(),
              "Camera");

    // A deleted item's number names nothing any more.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(base));
    // At this point Camera is selected, so Base is deleted as an ordinary unselected item. Its old
    // number maps to no item, as does 0, which stands for the control itself (CHILDID_SELF), and a
    // node asked for by the old handle is of kind None.
    EXPECT_EQ(SendMessage(tree, TVM_MAPACCIDTOHTREEITEM, static_cast<WPARAM>(id), 0), 0);
    EXPECT_EQ(SendMessage(tree, TVM_MAPACCIDTOHTREEITEM, 0, 0), 0);
    EXPECT_EQ(AccessibleNode::ofTreeItem(tree, base).kind(), AccessibleNode::Kind::None);

    // A list box: the item selected by a program, then by the user's key
    // in the focused list (selection and focus); child n is item n - 1.
    SendMessage(list, LB_SETCURSEL, 0, 0);
    // Unlike LBN_SELCHANGE, this event is raised for a selection made by a program as well. Item 0
    // is reported as child 1, since 0 means the list itself.
    EXPECT_EQ(selection(list), std::vector<LONG>{1});
    SetFocus(list);
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(selection(list), (std::vector<LONG>{1, 2}));
    // Only the key press adds an entry: the earlier LB_SETCURSEL came before the list had the
    // focus, and SetFocus by itself names no item.
    EXPECT_EQ(focus(list), std::vector<LONG>{2});
    EXPECT_EQ(AccessibleNode::ofWindow(list).children()[1].name(), "Run");

    setWinEventSink(nullptr);
    heardEvents = nullptr;
}

// A tab control's tabs are page tabs: named, the chosen one selected; a
// client chooses one as a click does (the parent may refuse, then hears the
// change), and the choice is heard. A check box's change is heard too.
TEST_F(AccessibleWindows, TabsArePageTabsAndChecksAreHeard) {
    std::vector<HeardEvent> heard;
    heardEvents = &heard;
    setWinEventSink(&hearEvent);
    const auto heardFrom = [&](HWND from, DWORD event) {
        std::vector<LONG> ids;
        for (const HeardEvent& e : heard)
            if (e.hwnd == from && e.event == event)
                ids.push_back(e.childId);
        return ids;
    };
    const HWND tabs = make(WC_TABCONTROL, 0, RECT{0, 0, 300, 200});
    int at = 0;
    // The ampersand marks a mnemonic and must be gone from the accessible name, so the first tab
    // is expected as "Toolbars".
    for (const char* text : {"&Toolbars", "Commands", "Options"}) {
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(text);
        SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(&item));
    }
    SendMessage(tabs, TCM_SETCURSEL, 0, 0);
    const AccessibleNode list = AccessibleNode::ofWindow(tabs);
    EXPECT_EQ(list.role(), Role::PageTabList);
    EXPECT_EQ(names(list.children()), (std::vector<std::string>{"Toolbars", "Commands", "Options"}));
    for (const AccessibleNode& tab : list.children()) {
        EXPECT_EQ(tab.role(), Role::PageTab) << tab.name();
        EXPECT_EQ(tab.actions(), std::vector<std::string>{"activate"}) << tab.name();
        EXPECT_EQ(tab.states().has(State::Selected), tab.name() == "Toolbars") << tab.name();
        EXPECT_GT(tab.extents().width, 0) << tab.name();
    }
    EXPECT_EQ(names(list.selectedChildren()), std::vector<std::string>{"Toolbars"});

    // The parent refuses: nothing changes.
    parent.answerNotify = [](const NMHDR& header) { return header.code == TCN_SELCHANGING ? 1 : 0; };
    // A nonzero answer to TCN_SELCHANGING refuses the change. The action must then return false
    // and leave tab 0 current.
    EXPECT_FALSE(list.children()[2].runAction(0));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    // It lets go: the tab is chosen, the parent hears of it, and so does
    // the bridge (the tab's number).
    parent.answerNotify = nullptr;
    // Drops the events of the setup and of the refused attempt, so that exactly one selection is
    // expected below.
    heard.clear();
    EXPECT_TRUE(list.children()[2].runAction(0));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(parent.notifications.back(), TCN_SELCHANGE);
    // The same tab has two numbers: index 2 in the control and at the end of its path, but child 3
    // in the event, where counting starts at 1.
    EXPECT_EQ(heardFrom(tabs, EVENT_OBJECT_SELECTION), std::vector<LONG>{3});
    EXPECT_TRUE(AccessibleNode::fromPath(list.path() + "_2").states().has(State::Selected));

    // A check's change is heard as a state change of the box, once.
    const HWND box = make("Button", BS_AUTOCHECKBOX, RECT{0, 210, 100, 230}, 3, "Grid");
    heard.clear();
    // The click turns the unchecked box on and raises the one event. The BM_SETCHECK that follows
    // asks for the state the box already has, so it must raise no second one.
    SendMessage(box, BM_CLICK, 0, 0);
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(heardFrom(box, EVENT_OBJECT_STATECHANGE), std::vector<LONG>{CHILDID_SELF});
    EXPECT_TRUE(AccessibleNode::ofWindow(box).states().has(State::Checked));
    setWinEventSink(nullptr);
    heardEvents = nullptr;
}

// An object with two simple children, as a command bar answers: a menu
// bar whose children are menu items, the first opening a popup.
class FakeBar final : public IAccessible {
public:
    // Both interfaces are served by the same pointer, with a reference added for the caller to
    // release. For any other id the output is cleared before failing, as COM requires.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IAccessible && iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    // The object lives on the test's stack, so Release never deletes it. The count starts at 0 and
    // just measures balance: it returns to 0 when each reference taken has been given back.
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    HRESULT get_accParent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_accChildCount(long* n) override {
        *n = 2;
        return S_OK;
    }
    // S_FALSE with a null object says that the child is a simple element with no object of its
    // own; it is addressed through this object together with its child id.
    HRESULT get_accChild(VARIANT, IUnknown** object) override {
        *object = nullptr;
        return S_FALSE;
    }
    // Id 0 is the bar itself, and 1 and 2 are its items. The bounds check guards the array, and
    // the caller owns the string it receives.
    HRESULT get_accName(VARIANT child, BSTR* name) override {
        static const char* const kNames[] = {"Menu Bar", "File", "Edit"};
        const long id = child.lVal;
        if (id < 0 || id > 2)
            return E_INVALIDARG;
        *name = SysAllocStringUtf8(kNames[id]);
        return S_OK;
    }
    HRESULT get_accValue(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accRole(VARIANT child, VARIANT* role) override {
        role->vt = VT_I4;
        role->lVal = child.lVal == 0 ? ROLE_SYSTEM_MENUBAR : ROLE_SYSTEM_MENUITEM;
        return S_OK;
    }
    // Only File (1) has a popup; the bar itself and Edit are reported as unavailable. The test
    // depends on this difference for the roles and states it expects.
    HRESULT get_accState(VARIANT child, VARIANT* state) override {
        state->vt = VT_I4;
        state->lVal = child.lVal == 1 ? STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_UNAVAILABLE;
        return S_OK;
    }
    HRESULT get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accHelpTopic(BSTR*, VARIANT, long*) override { return E_NOTIMPL; }
    HRESULT get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accFocus(VARIANT*) override { return S_FALSE; }
    HRESULT get_accSelection(VARIANT*) override { return S_FALSE; }
    HRESULT get_accDefaultAction(VARIANT child, BSTR* action) override {
        *action = child.lVal == 0 ? nullptr : SysAllocStringUtf8("Click");
        return child.lVal == 0 ? E_NOTIMPL : S_OK;
    }
    HRESULT accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT accLocation(long*, long*, long*, long*, VARIANT) override { return E_NOTIMPL; }
    HRESULT accNavigate(long, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT accHitTest(long, long, VARIANT*) override { return E_NOTIMPL; }
    // Records the child id instead of acting, so the test can see which element an action reached.
    HRESULT accDoDefaultAction(VARIANT child) override {
        clicked.push_back(child.lVal);
        return S_OK;
    }
    HRESULT put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    long count = 0;
    std::vector<long> clicked;
};

FakeBar* barObject = nullptr;

// lParam may be wider than the 32-bit object id, and OBJID_CLIENT is negative, so it is narrowed
// to LONG before comparing. LresultFromObject needs the wParam of this very message. Other
// requests, and all of them while barObject is null, go to the default procedure.
LRESULT barProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GETOBJECT && static_cast<LONG>(l) == OBJID_CLIENT && barObject)
        return a11y::LresultFromObject(IID_IAccessible, w, barObject);
    return DefWindowProc(h, m, w, l);
}

TEST_F(AccessibleWindows, AWindowsOwnObjectAnswersForIt) {
    FakeBar object;
    barObject = &object;
    WNDCLASS wc;
    wc.lpfnWndProc = barProc;
    wc.lpszClassName = "AccessibleBar";
    RegisterClass(&wc);
    const HWND bar = make("AccessibleBar", 0, RECT{0, 0, 300, 24});

    {
        // The nodes live in a block of their own so that they are destroyed, and their references
        // released, before the count is checked at the end.
        const AccessibleNode node = AccessibleNode::ofWindow(bar);
        ASSERT_EQ(node.kind(), AccessibleNode::Kind::Object);
        EXPECT_EQ(node.role(), Role::MenuBar);
        EXPECT_EQ(node.name(), "Menu Bar");
        const std::vector<AccessibleNode> menus = node.children();
        EXPECT_EQ(names(menus), (std::vector<std::string>{"File", "Edit"}));
        ASSERT_EQ(menus.size(), 2u);
        // The object gives both items the same role; it is the popup state that turns File into a
        // Menu, while Edit stays a MenuItem.
        EXPECT_EQ(menus[0].role(), Role::Menu);
        EXPECT_EQ(menus[1].role(), Role::MenuItem);
        EXPECT_TRUE(menus[0].states().has(State::HasPopup));
        EXPECT_FALSE(menus[1].states().has(State::Enabled));
        EXPECT_EQ(menus[0].actions(), (std::vector<std::string>{"click"}));
        // The node is found again from its path and not taken from the list, so this also checks
        // that a path can lead to a simple child. The click must arrive with File's child id, 1.
        EXPECT_TRUE(AccessibleNode::fromPath(menus[0].path()).runAction(0));
        EXPECT_EQ(object.clicked, (std::vector<long>{1}));
    }

    // Every reference handed out came back.
    DestroyWindow(bar);
    barObject = nullptr;
    EXPECT_EQ(object.count, 0);
}

TEST_F(AccessibleWindows, PathsThatNameNothingFindNothing) {
    const HWND ok = make("Button", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 1, "OK");
    const std::string top = AccessibleNode::ofWindow(frame).path();
    // Shows first that the path to the button works, so the failures below come from what is wrong
    // with each path and not from a bad starting point.
    ASSERT_EQ(AccessibleNode::fromPath(top + "_0").name(), "OK");
    char hidden[32];
    const HWND gone = make("Button", BS_PUSHBUTTON, RECT{10, 40, 90, 64}, 2, "Gone");
    const std::string gonePath = AccessibleNode::ofWindow(gone).path();
    DestroyWindow(gone);
    // Writes the handle of a window that does exist, but is a child of the frame, as if it were
    // the start of a path. It must find nothing. The buffer has ample room for the letter and 16
    // hex digits.
    std::snprintf(hidden, sizeof hidden, "w%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(ok)));
    // Among these, "_1" is past the end because only OK is left once Gone is destroyed, and "_0_0"
    // asks for a child of a button that has none. The twenty nines exceed a 64-bit number, as do
    // the forty f digits, so neither may wrap round to something valid. "_0x" begins like a good
    // index but has a stray letter after it.
    for (const std::string& path :
         {std::string(), std::string("w"), std::string("wxyz"), std::string("root_0"), top + "_", top + "__0",
          top + "_-1", top + "_1", top + "_0_0", top + "_99999999999999999999", top + "_0x", std::string(hidden),
          gonePath, std::string("w") + std::string(40, 'f'), top + std::string(600, '0')}) {
        // The longest path has over 600 characters, so the trace shows just its beginning.
        SCOPED_TRACE(path.substr(0, 80));
        EXPECT_EQ(AccessibleNode::fromPath(path).kind(), AccessibleNode::Kind::None);
    }
}

}  // namespace
