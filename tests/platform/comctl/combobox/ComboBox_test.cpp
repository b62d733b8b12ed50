// The COMBOBOX control: notification orders per input, the dropped list's
// rows and placement, the edit's part, and the bounds of its requests.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/window/SystemTables.h"

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// Alphabetical and with distinct first letters. The tests count on the positions, such as "d"
// finding index 3.
const char* const kFruit[] = {"apple", "banana", "cherry", "date", "elder"};

class ComboBox : public ctltest::ControlTest {
protected:
    // The height of 200 takes in the list of a drop-down kind and is the control's own height for
    // CBS_SIMPLE. Items past the fifth are named by their index, and the first item starts out
    // selected.
    HWND combo(DWORD kind, int items = 5) {
        HWND h = make("COMBOBOX", kind | WS_VSCROLL, RECT{20, 20, 180, 220}, 400);
        for (int i = 0; i < items; ++i) {
            const std::string text = i < 5 ? kFruit[i] : "item " + std::to_string(i);
            SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        SendMessage(h, CB_SETCURSEL, 0, 0);
        return h;
    }
    // The popup list of a drop-down combo: the visible LISTBOX owned by it.
    static HWND droppedList(HWND h) {
        // Looks up the window 5 pixels inside the dropped rectangle. Call it while the list is
        // down; at other times the point hits whatever lies there.
        RECT r{};
        SendMessage(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
        return WindowFromPoint(POINT{r.left + 5, r.top + 5});
    }
    // Focus codes are left out, so that the order of the rest can be compared exactly.
    std::vector<WORD> codes() const {
        std::vector<WORD> out;
        for (const ctltest::Command& c : parent.commands)
            if (c.code != CBN_SETFOCUS && c.code != CBN_KILLFOCUS)
                out.push_back(c.code);
        return out;
    }
};

TEST_F(ComboBox, NotificationOrdersPerInputOnADropDownList) {
    using Steps = std::function<void(uitest::Script&, HWND)>;
    struct Case {
        const char* name;
        Steps steps;
        std::vector<WORD> codes;
        int selection;
    };
    // Alt is held across the Down key, which opens the list where Down alone would move the
    // selection.
    auto altDown = [](uitest::Script& s) { s.keyDown(VK_MENU).key(VK_DOWN).keyUp(VK_MENU); };
    // A move in the open list is reported at once with CBN_SELCHANGE. Closing then says whether
    // the choice stands, by CBN_SELENDOK or CBN_SELENDCANCEL, before CBN_CLOSEUP. Escape takes the
    // index from 1 back to 0 without another CBN_SELCHANGE, and a closed combo sends CBN_SELCHANGE
    // alone.
    const Case cases[] = {
        {"Alt+Down, Down, Enter",
         [&](uitest::Script& s, HWND) {
             altDown(s);
             s.key(VK_DOWN).key(VK_RETURN);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         1},
        {"F4, Down, Escape puts the selection back",
         [&](uitest::Script& s, HWND) { s.key(VK_F4).key(VK_DOWN).key(VK_ESCAPE); },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP},
         0},
        {"a click outside",
         [&](uitest::Script& s, HWND h) {
             s.click(h, POINT{5, 5}).click(h, POINT{300, 5});
         },
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP},
         0},
        {"a click on the fourth row",
         [&](uitest::Script& s, HWND h) {
             // The row's place is known only once the list is open, so it is worked out while the
             // script plays, between the opening click and the press. The row is in the list's
             // client coordinates, but SetCursorPos wants screen ones.
             s.click(h, POINT{5, 5}).call([h] {
                 HWND list = droppedList(h);
                 RECT row{};
                 SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
                 POINT p{row.left + 4, row.top + 2};
                 ClientToScreen(list, &p);
                 SetCursorPos(p.x, p.y);
             });
             s.down().up();
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         3},
        {"typing selects by the first letters", [&](uitest::Script& s, HWND) { s.chars("d"); }, {CBN_SELCHANGE}, 3},
        {"the wheel moves a closed combo",
         [&](uitest::Script& s, HWND h) {
             // A wheel turn of -120 is one notch down, which takes the selection from 0 to 1.
             s.move(h, POINT{5, 5}).wheel(-120);
         },
         {CBN_SELCHANGE},
         1},
    };
    for (const Case& c : cases) {
        HWND h = combo(CBS_DROPDOWNLIST);
        SetFocus(h);
        parent.commands.clear();
        c.steps(scr.script(), h);
        scr.run();
        EXPECT_EQ(codes(), c.codes) << c.name;
        EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), c.selection) << c.name;
        EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0)) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(ComboBox, TheListOpensAtMostMinVisibleRowsAndFlipsAboveAtTheBottom) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* name;
        int frameTop;
        int items;
        int minVisible;
        int rows;
        bool above;
    };
    // The combo starts 20 pixels below the frame's top, so in the last case 40 pixels remain to
    // the bottom of the work area. Twelve rows do not fit there, and the list has to open upward.
    const Case cases[] = {
        {"30 items, 12 visible", 0, 30, 12, 12, false},
        {"3 items", 0, 3, 12, 3, false},
        {"near the bottom", work.bottom - 60, 30, 12, 12, true},
    };
    for (const Case& c : cases) {
        SetWindowPos(frame, nullptr, 0, c.frameTop, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        HWND h = combo(CBS_DROPDOWNLIST, c.items);
        SendMessage(h, CB_SETMINVISIBLE, static_cast<WPARAM>(c.minVisible), 0);
        SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
        ASSERT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0)) << c.name;
        HWND list = droppedList(h);
        ASSERT_NE(list, h) << c.name;
        RECT lr{}, cr{};
        GetWindowRect(list, &lr);
        GetWindowRect(h, &cr);
        const int rowH = static_cast<int>(SendMessage(h, CB_GETITEMHEIGHT, 0, 0));
        // The 2 is one border pixel at the top and one at the bottom: 12 rows of 16 would make
        // 194.
        EXPECT_EQ(lr.bottom - lr.top, c.rows * rowH + 2) << c.name;
        if (c.above)
            EXPECT_EQ(lr.bottom, cr.top) << c.name;
        else
            EXPECT_EQ(lr.top, cr.bottom) << c.name;
        EXPECT_NE(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0) << c.name << ": a dialog's Enter";
        SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_FALSE(IsWindowVisible(list)) << c.name;
        EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(ComboBox, ItemHeightsOutsideOneTo255AreRefused) {
    HWND h = combo(CBS_DROPDOWNLIST);
    struct Case {
        WPARAM which;
        LPARAM height;
        LRESULT answer;
    };
    // A wParam of -1 means the selection field, 0 the rows of the list. The bounds 1 and 255 are
    // themselves accepted, and the last accepted heights, 255 and 20, are read back below.
    const Case cases[] = {{0, 0, CB_ERR},
                          {0, 256, CB_ERR},
                          {0, -5, CB_ERR},
                          {0, 1, CB_OKAY},
                          {0, 255, CB_OKAY},
                          {static_cast<WPARAM>(-1), 300, CB_ERR},
                          {static_cast<WPARAM>(-1), 20, CB_OKAY}};
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(h, CB_SETITEMHEIGHT, c.which, c.height), c.answer) << c.height;
    EXPECT_EQ(SendMessage(h, CB_GETITEMHEIGHT, 0, 0), 255);
    EXPECT_EQ(SendMessage(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    DestroyWindow(h);
}

TEST_F(ComboBox, TheEditOfADropDownShowsTheChoiceAndReportsTyping) {
    HWND h = combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    SendMessage(h, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(text(h), "banana");
    // Starting from 9 shows that the call writes both values.
    DWORD start = 9, end = 9;
    SendMessage(h, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 6u);
    SendMessage(h, CB_LIMITTEXT, 8, 0);
    SetFocus(h);
    parent.commands.clear();
    // End drops the selection of the whole text, so typing appends instead of replacing it. Under
    // the limit of 8, "banana" has room for two more characters and the rest is refused.
    scr.script().key(VK_END).chars("split-and-more");
    scr.run();
    EXPECT_EQ(text(h), "bananasp");
    EXPECT_GE(parent.count(CBN_EDITCHANGE), 1);
    EXPECT_EQ(parent.count(CBN_EDITCHANGE), parent.count(CBN_EDITUPDATE));
    // Starting at -1 searches from the first item. The exact search ignores case but wants the
    // whole text, while CB_SELECTSTRING takes a prefix and selects what it finds.
    EXPECT_EQ(SendMessage(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("CHERRY")), 2);
    EXPECT_EQ(SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("el")), 4);
    EXPECT_EQ(text(h), "elder");
    DestroyWindow(h);
}

TEST_F(ComboBox, ASimpleComboShowsItsListAndFollowsIt) {
    HWND h = combo(CBS_SIMPLE);
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.bottom - r.top, 200) << "a simple combo keeps its height";
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    // A simple combo's list is permanently shown, so the request to drop it does not count as
    // dropped.
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    parent.commands.clear();
    // Here the list is a child of the combo and is found by its id.
    HWND list = GetDlgItem(h, kComboListId);
    ASSERT_TRUE(IsWindowVisible(list));
    RECT row{};
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    scr.script().click(list, POINT{row.left + 3, row.top + 2});
    scr.run();
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(text(h), "cherry");
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELCHANGE}));
    DestroyWindow(h);
}

TEST_F(ComboBox, OwnerDrawnCombosMeasureAndDrawThroughTheParent) {
    struct Case {
        const char* name;
        DWORD style;
        bool strings;
        std::vector<UINT> measured;  // itemIDs of WM_MEASUREITEM, the field's first
    };
    const UINT field = static_cast<UINT>(-1);
    // The fixed kinds ask once for the field and once for the rows, as item 0. The variable kind
    // asks again for each item added.
    const Case cases[] = {
        {"fixed, data only", CBS_OWNERDRAWFIXED, false, {field, 0}},
        {"variable, with strings", CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, true, {field, 0, 1, 2}},
        {"fixed, sorted data", CBS_OWNERDRAWFIXED | CBS_SORT, false, {field, 0}},
    };
    for (const Case& c : cases) {
        // Renewed before the combo is made, so that the requests sent from its creation on are
        // recorded without those of the last case.
        parent = ctltest::ParentRecord{};
        parent.itemHeight = 22;
        HWND h = make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | c.style, RECT{20, 20, 180, 220}, 401);
        ASSERT_NE(h, nullptr) << c.name;
        const char* names[] = {"kiwi", "apple", "fig"};
        // The data runs 300, 200, 100, so the sorted case has 100 at index 0 and the unsorted one
        // keeps 300 there.
        for (int i = 0; i < 3; ++i)
            SendMessage(h, CB_ADDSTRING, 0,
                        c.strings ? reinterpret_cast<LPARAM>(names[i]) : static_cast<LPARAM>(300 - i * 100));
        EXPECT_EQ(parent.measured, c.measured) << c.name;
        EXPECT_EQ(SendMessage(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 22) << c.name;
        EXPECT_EQ(SendMessage(h, CB_GETITEMHEIGHT, 0, 0), 22) << c.name << ": the rows' height";
        if (c.style & CBS_SORT)
            EXPECT_GT(parent.compares, 0) << c.name;
        if (!c.strings)
            EXPECT_EQ(SendMessage(h, CB_GETITEMDATA, 0, 0), (c.style & CBS_SORT) ? 100 : 300) << c.name;
        SendMessage(h, CB_SETCURSEL, 1, 0);
        parent.drawn.clear();
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
        ASSERT_FALSE(parent.drawn.empty()) << c.name;
        const ctltest::Drawn fieldDraw = parent.drawn.back();
        EXPECT_EQ(fieldDraw.ctlType, ODT_COMBOBOX) << c.name;
        EXPECT_EQ(fieldDraw.itemID, 1u) << c.name;
        // ODS_COMBOBOXEDIT marks a drawing of the field, and the loop below uses it to tell the
        // field from the rows.
        EXPECT_TRUE(fieldDraw.state & ODS_COMBOBOXEDIT) << c.name;

        parent.drawn.clear();
        SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
        scr.run();
        UpdateWindow(droppedList(h));
        std::vector<UINT> rows;
        for (const ctltest::Drawn& d : parent.drawn)
            if (!(d.state & ODS_COMBOBOXEDIT)) {
                EXPECT_EQ(d.ctlType, ODT_COMBOBOX) << c.name;
                rows.push_back(d.itemID);
            }
        // The rows must come once and in order; a second drawing of a row would fail here.
        EXPECT_EQ(rows, (std::vector<UINT>{0, 1, 2})) << c.name;
        SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
        parent.deleted.clear();
        DestroyWindow(h);
        EXPECT_EQ(parent.deleted.size(), 3u) << c.name << ": every owner-drawn item is told it goes";
    }
}

}  // namespace
