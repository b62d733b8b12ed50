// The LISTBOX control: owner drawing, selection modes and notifications,
// searching, scrolling, type-ahead and the deletion of items.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"

using namespace win;

namespace {

// Each test makes its own list boxes and talks to them in two ways: messages sent directly, which
// answer at once, and input queued in scr.script(), which takes effect when scr.run() plays it.
// What the list tells its parent collects in `parent`, so a test with several lists or cases
// clears those records in between.
class ListBox : public ctltest::ControlTest {
protected:
    // The default rectangle ends at x 160. A second list in the same test takes id 301 and starts
    // at x 170, so the two never overlap.
    HWND list(DWORD style, RECT r = RECT{10, 10, 160, 210}, int id = 300) {
        HWND h = make("LISTBOX", style, r, id);
        scr.log().name(h, "list");
        return h;
    }

    static void add(HWND h, std::initializer_list<const char*> items) {
        for (const char* item : items)
            SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }

    // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes it, so the buffer is one
    // longer and is trimmed afterwards. The index must name an item: LB_ERR would be taken for a
    // length.
    static std::string itemText(HWND h, int index) {
        const LRESULT n = SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        std::string s(static_cast<std::size_t>(n) + 1, '\0');
        SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<std::size_t>(n));
        return s;
    }

    // The focus is set as a step of the script, so it is in place before the first key of the same
    // run is played.
    void press(HWND h, std::initializer_list<int> keys) {
        scr.script().call([h] { SetFocus(h); });
        for (int vk : keys)
            scr.script().key(vk);
        scr.run();
    }
};

TEST_F(ListBox, OwnerDrawnItemsAreMeasuredOnceOrPerItemThenDrawnWithTheirState) {
    struct Case {
        const char* name;
        DWORD style;
        std::size_t measures;
    };
    // A fixed list asks for one height for all its rows; a variable one asks once for each of the
    // three items added.
    const Case cases[] = {
        {"fixed", LBS_OWNERDRAWFIXED, 1},
        {"variable", LBS_OWNERDRAWVARIABLE, 3},
    };
    for (const Case& c : cases) {
        // Both cases share one parent, so the records of the case before must go first.
        parent.measured.clear();
        parent.drawn.clear();
        HWND h = list(c.style | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT);
        add(h, {"one", "two", "three"});
        EXPECT_EQ(parent.measured.size(), c.measures) << c.name;
        // The selection is set before scr.run() lets the list paint, so the draw requests already
        // carry it: item 1 has ODS_SELECTED, items 0 and 2 do not.
        SendMessage(h, LB_SETCURSEL, 1, 0);
        scr.run();
        std::vector<UINT> ids;
        for (const ctltest::Drawn& d : parent.drawn) {
            ids.push_back(d.itemID);
            EXPECT_EQ((d.state & ODS_SELECTED) != 0, d.itemID == 1) << c.name << " item " << d.itemID;
            EXPECT_EQ(d.rect.bottom - d.rect.top, parent.itemHeight) << c.name;
            // Rows are stacked from the client area's top without gaps, so item 2 starts at twice
            // the item height.
            EXPECT_EQ(d.rect.top, static_cast<int>(d.itemID) * parent.itemHeight) << c.name;
        }
        // Exact equality also proves that no item was drawn twice.
        EXPECT_EQ(ids, (std::vector<UINT>{0, 1, 2})) << c.name;
        EXPECT_EQ(SendMessage(h, LB_GETITEMHEIGHT, 0, 0), parent.itemHeight) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(ListBox, KeysChangeTheSelectionWithNotificationsAndCallsDoNot) {
    HWND h = list(LBS_NOTIFY);
    add(h, {"a", "b", "c", "d"});
    EXPECT_EQ(SendMessage(h, LB_SETCURSEL, 0, 0), 0);
    // Two Downs from item 0 reach item 2 and notify twice; the LB_SETCURSEL before them added
    // nothing to the count.
    press(h, {VK_DOWN, VK_DOWN});
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(parent.count(LBN_SELCHANGE), 2);
    // End goes from 2 to 3 and gives the third notification. Down then has nowhere to go and must
    // not give a fourth.
    press(h, {VK_END, VK_DOWN});
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(parent.count(LBN_SELCHANGE), 3) << "Down at the last item changes nothing";
    SendMessage(h, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(parent.count(LBN_SELCHANGE), 3);
    // press() has set the focus twice, but the second time the list already had it, so only one
    // LBN_SETFOCUS was sent.
    EXPECT_EQ(parent.count(LBN_SETFOCUS), 1);

    // Without LBS_NOTIFY the parent hears no selection changes.
    HWND quiet = list(0, RECT{170, 10, 300, 210}, 301);
    add(quiet, {"a", "b"});
    // The first list has left three LBN_SELCHANGE here, which would hide the silence expected of
    // this one.
    parent.commands.clear();
    press(quiet, {VK_DOWN});
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0) << "Down with nothing selected selects the caret's item";
    EXPECT_EQ(parent.count(LBN_SELCHANGE), 0);
}

TEST_F(ListBox, FindingMatchesPrefixesOrWholeItemsWithoutCase) {
    HWND h = list(0);
    add(h, {"alpha", "beta", "gamma", "Alphabet"});
    struct Case {
        UINT message;
        WPARAM start;
        const char* text;
        LRESULT expected;
    };
    // A start of -1 begins at item 0; any other start is tried last. "ALPHA" after 0 therefore
    // passes over item 0 and stops at "Alphabet", item 3. The exact search for "alpha" after 0
    // refuses "Alphabet", wraps, and comes back to item 0 itself.
    const Case cases[] = {
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "BETA", 1},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "bet", LB_ERR},
        {LB_FINDSTRING, static_cast<WPARAM>(-1), "bet", 1},
        {LB_FINDSTRING, 0, "ALPHA", 3},  // the search starts after `start`
        {LB_FINDSTRING, 3, "alpha", 0},  // and wraps
        {LB_FINDSTRING, static_cast<WPARAM>(-1), "delta", LB_ERR},
        {LB_FINDSTRINGEXACT, 0, "alpha", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(h, c.message, c.start, reinterpret_cast<LPARAM>(c.text)), c.expected)
            << (c.message == LB_FINDSTRING ? "prefix " : "exact ") << c.text << " after " << static_cast<long>(c.start);
}

TEST_F(ListBox, AListScrollsTheSelectionIntoViewAndKeepsItsRowsFull) {
    HWND h = list(LBS_NOINTEGRALHEIGHT);
    const LRESULT row = SendMessage(h, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(row, 0);
    // The height is exactly ten rows. With 20 items, the last page starts at 20 - 10 = 10, the
    // highest top index the list allows.
    MoveWindow(h, 10, 10, 150, static_cast<int>(row) * 10, TRUE);
    for (int i = 0; i < 20; ++i)
        SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(100 + i)).c_str()));
    press(h, {VK_END});
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 19);
    // The list scrolls just far enough to show item 19 as the tenth row, which makes item 10 the
    // first.
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 10);
    press(h, {VK_HOME});
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 0);

    // Item 15 exists, so the call succeeds, but the top index stops at 10 to keep the page full.
    // Index 20 below names no item and is an error instead.
    EXPECT_EQ(SendMessage(h, LB_SETTOPINDEX, 15, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 10) << "items 10-19 show";
    RECT first, last;
    SendMessage(h, LB_GETITEMRECT, 10, reinterpret_cast<LPARAM>(&first));
    SendMessage(h, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&last));
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(last.bottom, client.bottom);
    EXPECT_EQ(SendMessage(h, LB_SETTOPINDEX, 20, 0), LB_ERR);
    // With item 10 at the top, a point one pixel into the second row is item 11. The high word 0
    // says the point is inside the client area.
    EXPECT_EQ(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, static_cast<int>(row) + 1)), MAKELPARAM(11, 0));

    // The wheel scrolls three rows a notch.
    SendMessage(h, LB_SETTOPINDEX, 0, 0);
    // A delta of -120 is one notch towards the user, which scrolls down.
    SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 3);

    // Without LBS_NOINTEGRALHEIGHT the list drops the part of a row.
    HWND whole = list(0, RECT{170, 10, 300, 10 + static_cast<int>(row) * 4 + 5}, 301);
    GetClientRect(whole, &client);
    EXPECT_EQ(client.bottom, static_cast<int>(row) * 4);
}

TEST_F(ListBox, TypingALetterSelectsTheNextItemStartingWithIt) {
    HWND h = list(LBS_NOTIFY);
    add(h, {"apple", "grape", "kiwi", "guava", "melon"});
    // The search starts after the selected item, so "g" typed on "grape" goes on to "guava" at 3
    // and does not stay at 1.
    SendMessage(h, LB_SETCURSEL, 1, 0);
    scr.script().call([h] { SetFocus(h); }).chars("g");
    scr.run();
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 3);
    // After a pause the letter starts afresh and the search wraps.
    scr.script().advance(1500).chars("g");
    scr.run();
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 1);
    // Letters typed quickly add up to a prefix.
    scr.script().advance(1500).chars("me");
    scr.run();
    EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 4);
    // One change for each of the steps 1 to 3, 3 to 1 and 1 to 4. The "e" of "me" still matches
    // "melon", so it changes nothing.
    EXPECT_EQ(parent.count(LBN_SELCHANGE), 3);
}

TEST_F(ListBox, SortedListsOrderWithoutCaseOrByTheParentsComparison) {
    HWND h = list(LBS_SORT);
    // "b" and "B" are equal without case, and the one added later goes after the one already
    // there.
    add(h, {"b", "A", "c", "B"});
    EXPECT_EQ(itemText(h, 0), "A");
    EXPECT_EQ(itemText(h, 1), "b");
    EXPECT_EQ(itemText(h, 2), "B");
    EXPECT_EQ(itemText(h, 3), "c");
    // LB_INSERTSTRING places as told, sorted or not.
    EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z")), 0);
    // The list holds five items by now, so index 9 is past the end and is refused, not taken as an
    // append.
    EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("y")), LB_ERR);

    // Without LBS_HASSTRINGS an owner-drawn list stores the LPARAM itself as the item's data. It
    // can't order such values on its own, so it asks the parent to compare them.
    HWND owner = list(LBS_SORT | LBS_OWNERDRAWFIXED, RECT{170, 10, 300, 210}, 301);
    for (ULONG_PTR data : {30, 10, 20})
        SendMessage(owner, LB_ADDSTRING, 0, static_cast<LPARAM>(data));
    EXPECT_GT(parent.compares, 0);
    EXPECT_EQ(SendMessage(owner, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(owner, LB_GETITEMDATA, 1, 0), 20);
    EXPECT_EQ(SendMessage(owner, LB_GETITEMDATA, 2, 0), 30);
    // The 20 is the value sought, not a pointer to text, and is found at its sorted place, index
    // 1.
    EXPECT_EQ(SendMessage(owner, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 1) << "data compare as values";
}

TEST_F(ListBox, EveryItemLeavingIsReportedOnceAndItsDataIsNeverRead) {
    // Data values that would fault if the list read through them.
    const ULONG_PTR bad[] = {0x10, 0x20, 0x30, 0x40, 0x50};
    // There is no LBS_HASSTRINGS, so the values below are opaque data and the list has no text to
    // read from them.
    HWND h = list(LBS_OWNERDRAWFIXED);
    for (ULONG_PTR d : {bad[0], bad[1], bad[2]})
        SendMessage(h, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    scr.run();
    // The answer is the number of items left. `deleted` keeps growing through the steps below, so
    // each check covers both the order of the reports and the absence of a second report for an
    // item already gone.
    EXPECT_EQ(SendMessage(h, LB_DELETESTRING, 1, 0), 2);
    EXPECT_EQ(parent.deleted, (std::vector<ULONG_PTR>{bad[1]}));
    EXPECT_EQ(SendMessage(h, LB_DELETESTRING, 7, 0), LB_ERR);
    SendMessage(h, LB_RESETCONTENT, 0, 0);
    // Clearing the list reports the remaining items from first to last: bad[0], then bad[2].
    EXPECT_EQ(parent.deleted, (std::vector<ULONG_PTR>{bad[1], bad[0], bad[2]}));
    for (ULONG_PTR d : {bad[3], bad[4]})
        SendMessage(h, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    // Destroying the window counts as the items leaving too, so the two still present are
    // reported.
    DestroyWindow(h);
    EXPECT_EQ(parent.deleted, (std::vector<ULONG_PTR>{bad[1], bad[0], bad[2], bad[3], bad[4]}));

    // A plain list reports only items that carry data.
    parent.deleted.clear();
    HWND plain = list(0);
    add(plain, {"x", "y"});
    // Only "y" gets data, so "x" leaves without a report.
    SendMessage(plain, LB_SETITEMDATA, 1, 77);
    SendMessage(plain, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(parent.deleted, (std::vector<ULONG_PTR>{77}));
}

TEST_F(ListBox, MultipleAndExtendedSelectionFollowClicksAndModifiers) {
    struct Step {
        int item;
        int modifier;  // 0, VK_SHIFT or VK_CONTROL
    };
    // The clicks are played in order on a fresh list; `selected` holds the indices expected at the
    // end, in rising order, as LB_GETSELITEMS gives them.
    struct Case {
        const char* name;
        DWORD style;
        std::vector<Step> clicks;
        std::vector<int> selected;
    };
    // In the toggling case item 0 goes on, item 2 goes on and item 0 goes off again, which leaves
    // 2. In the Shift case the plain click on 1 sets the anchor, and the click on 3 selects from
    // there through 3.
    const Case cases[] = {
        {"multiple toggles", LBS_MULTIPLESEL, {{0, 0}, {2, 0}, {0, 0}}, {2}},
        {"extended single", LBS_EXTENDEDSEL, {{0, 0}, {2, 0}}, {2}},
        {"extended shift range", LBS_EXTENDEDSEL, {{1, 0}, {3, VK_SHIFT}}, {1, 2, 3}},
        {"extended ctrl adds", LBS_EXTENDEDSEL, {{0, 0}, {3, VK_CONTROL}}, {0, 3}},
    };
    for (const Case& c : cases) {
        HWND h = list(c.style | LBS_NOTIFY);
        add(h, {"a", "b", "c", "d", "e"});
        const LRESULT row = SendMessage(h, LB_GETITEMHEIGHT, 0, 0);
        for (const Step& s : c.clicks) {
            // The pause keeps two successive clicks from being paired into a double click.
            scr.script().advance(1000);
            if (s.modifier)
                scr.script().keyDown(s.modifier);
            // The point is 2 pixels into the row. This works because the list is never scrolled,
            // so item n starts at n rows from the top.
            scr.script().click(h, POINT{5, static_cast<int>(row) * s.item + 2});
            if (s.modifier)
                scr.script().keyUp(s.modifier);
        }
        scr.run();
        // There is room for more than the five items, so a wrong extra selection would show. An
        // error answer is negative and becomes an empty list below.
        std::vector<int> items(8, -1);
        const LRESULT n = SendMessage(h, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
        items.resize(static_cast<std::size_t>(std::max<LRESULT>(0, n)));
        EXPECT_EQ(items, c.selected) << c.name;
        EXPECT_EQ(SendMessage(h, LB_GETSELCOUNT, 0, 0), static_cast<LRESULT>(c.selected.size())) << c.name;
        // LB_SETCURSEL belongs to single-selection lists; both multiple styles must refuse it.
        EXPECT_EQ(SendMessage(h, LB_SETCURSEL, 0, 0), LB_ERR) << c.name;
        DestroyWindow(h);
    }
    // Space toggles the caret's item of a multiple-selection list.
    HWND h = list(LBS_MULTIPLESEL);
    add(h, {"a", "b"});
    // Down moves the caret to item 1 without selecting anything in this mode, so Space selects
    // item 1 and leaves item 0 alone.
    press(h, {VK_DOWN, VK_SPACE});
    EXPECT_EQ(SendMessage(h, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(h, LB_GETSEL, 0, 0), 0);
}

TEST_F(ListBox, ADoubleClickNotifiesAndTheParentChoosesTheBackground) {
    HBRUSH brush = CreateSolidBrush(RGB(200, 10, 40));
    parent.colorBrush = brush;
    HWND h = list(LBS_NOTIFY);
    add(h, {"a", "b"});
    // No time passes between the two clicks and the point is the same, so they make a double
    // click.
    scr.script().click(h, POINT{5, 2}).click(h, POINT{5, 2});
    scr.run();
    EXPECT_EQ(parent.count(LBN_DBLCLK), 1);
    EXPECT_EQ(parent.colorRequests.back(), WM_CTLCOLORLISTBOX);
    const PixelBuffer pixels = uitest::Screen::snapshot(h);
    // The corner is clear of the items' text, so it shows the bare background. The pixel has red
    // in the high byte: 200, 10 and 40 give C8, 0A and 28.
    EXPECT_EQ(pixels.pixel(pixels.width() - 2, pixels.height() - 2) & 0xFFFFFF, 0xC80A28u);
    // The parent must stop handing out the brush before it is deleted, since the list still exists
    // and may ask again.
    parent.colorBrush = nullptr;
    DeleteObject(brush);
}

TEST_F(ListBox, ItsScrollBarShowsWhenRowsOverflowAndItsThumbScrollsTheList) {
    HWND h = list(WS_VSCROLL | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 160, 210});
    add(h, {"a", "b", "c"});
    scr.run();
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0) << "three rows fit: no bar";
    // With the first three this makes 40 items, indices 0 to 39.
    for (int i = 0; i < 37; ++i)
        add(h, {"more"});
    scr.run();
    ASSERT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
    const long rows = 200 / static_cast<long>(SendMessage(h, LB_GETITEMHEIGHT, 0, 0));
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    // The range ends at the last index and the page is the number of whole rows, so the greatest
    // position is 39 - rows + 1 = 40 - rows, which the thumb reaches below.
    EXPECT_EQ(si.nMax, 39);
    EXPECT_EQ(si.nPage, static_cast<UINT>(rows));

    // The down arrow scrolls a row; the thumb dragged to the bottom shows
    // the last page, and the bar's position follows.
    RECT wr;
    GetWindowRect(h, &wr);
    const int x = wr.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    // Three pixels above the window's bottom, in the middle of the bar's width, is the down arrow.
    scr.script().moveTo(POINT{x, wr.bottom - 3}).down().up();
    scr.run();
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 1);
    const int thumbY = wr.top + GetSystemMetrics(SM_CYVSCROLL) + 12;  // on the thumb near the top
    // The last move goes 50 pixels below the window: the drag must go on outside the list and stop
    // at the end of the range.
    scr.script().moveTo(POINT{x, thumbY}).down().moveTo(POINT{x, thumbY + 60}).moveTo(POINT{x, wr.bottom + 50}).up();
    scr.run();
    EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 40 - rows);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 40 - rows);
}

}  // namespace

// Right-to-left reading: WS_EX_RIGHT draws the items at the right edge,
// WS_EX_LEFTSCROLLBAR (and a right-to-left layout) puts the scroll bar at
// the left, where a click on it still scrolls; a right-to-left layout
// mirrors the drawing, so its items show at the right too.
TEST_F(ListBox, RightToLeftStylesAlignTheItemsAndMoveTheScrollBar) {
    // `textRight` and `barLeft` are what each style must lead to; the last row expects both from
    // the layout alone.
    const struct {
        DWORD exStyle;
        bool textRight;
        bool barLeft;
    } cases[] = {
        {0, false, false},
        {WS_EX_RIGHT | WS_EX_RTLREADING, true, false},
        {WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR, true, true},
        {WS_EX_LAYOUTRTL, true, true},
    };
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exStyle);
        // list() takes no extended style, so the window is made directly. At 50 pixels high it
        // can't show eight rows, which keeps the scroll bar in place.
        HWND h = CreateWindowEx(c.exStyle, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10,
                                10, 150, 50, frame, nullptr, nullptr, nullptr);
        add(h, {"WWW", "b", "c", "d", "e", "f", "g", "h"});
        scr.run();
        RECT window{}, client{};
        GetWindowRect(h, &window);
        GetClientRect(h, &client);
        RECT onScreen = client;
        // Mapping the rectangle as two points lets MapWindowPoints swap left and right for a
        // mirrored window, so `onScreen` stays well ordered in every case.
        MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
        // A bar at the left pushes the client area in by its own width; a bar at the right leaves
        // it at the window's edge.
        EXPECT_EQ(onScreen.left - window.left, c.barLeft ? bar : 0);
        EXPECT_EQ(client.right, 150 - bar);

        // The first row's ink (the snapshot is the client area): near the
        // left edge or near the right one.
        const PixelBuffer pixels = uitest::Screen::snapshot(h);
        const int row = static_cast<int>(SendMessage(h, LB_GETITEMHEIGHT, 0, 0)) / 2;
        // `first` and `last` become the outermost columns with ink along the middle of row 0. Both
        // stay -1 when nothing was drawn, which the assertion below catches before they are used.
        int first = -1, last = -1;
        for (int x = 0; x < client.right; ++x) {
            const std::uint32_t p = pixels.pixel(x, row) & 0xFFFFFF;
            if (p != (GetSysColor(COLOR_WINDOW) & 0xFFFFFF) && p != 0xFFFFFFu) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        ASSERT_GE(first, 0) << "the item was drawn";
        if (c.textRight)
            EXPECT_GT(first, client.right / 2);
        else
            EXPECT_LT(last, client.right / 2);

        // A click on the bar's lower arrow scrolls one row.
        const int arrowX = c.barLeft ? window.left + 2 : onScreen.right + 2;
        scr.script().moveTo(POINT{arrowX, onScreen.bottom - 3}).down().up();
        scr.run();
        EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 1);
        DestroyWindow(h);
    }
}
