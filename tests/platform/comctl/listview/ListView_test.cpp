// The list view: notification orders per user action, the header's column
// click, sorting by callbacks, owner data asked only for the rows shown,
// refused bad input, label editing, and items the parent deletes inside
// their own notifications.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/header/HeaderMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/SysColors.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace win;

namespace {

// One notification in the form the tests compare. `item` is -2 for a code whose record is not read
// for an item, which keeps it apart from the -1 that a column click really reports.
struct LvHeard {
    UINT code;
    int item;
    int subItem;
    UINT oldState;
    UINT newState;
};

// The list's parent: records what the list tells it and answers its
// questions; `react` runs on every notification (a test deletes items from
// there).
struct ListHostRecord {
    std::vector<LvHeard> heard;
    std::set<int> asked;  // items LVN_GETDISPINFO asked for
    // Three outcomes can be told apart: "(none)" when no edit has ended, "(null)" when the list
    // reported a cancelled one, and otherwise the text offered.
    std::string endText = "(none)";
    // The parent's verdict on a label edit: TRUE keeps the new text, FALSE puts the old one back.
    LRESULT endAnswer = TRUE;
    HWND list = nullptr;
    std::function<LRESULT(NMHDR*)> react;

    // Requests for text, cache hints and focus changes are left out. They depend on painting and
    // on where the focus was, so they would make the order expected of one user action unstable.
    std::vector<UINT> codes() const {
        std::vector<UINT> out;
        for (const LvHeard& h : heard)
            if (h.code != LVN_GETDISPINFO && h.code != LVN_ODCACHEHINT && h.code != NM_SETFOCUS &&
                h.code != NM_KILLFOCUS)
                out.push_back(h.code);
        return out;
    }
    // The items of the LVN_ITEMCHANGED notes, in order.
    std::vector<int> changed() const {
        std::vector<int> out;
        for (const LvHeard& h : heard)
            if (h.code == LVN_ITEMCHANGED)
                out.push_back(h.item);
        return out;
    }
};
// A window procedure gets no pointer to the fixture, so it finds the current test's record here.
// While this is null, the host treats WM_NOTIFY like any other message.
ListHostRecord* listHost = nullptr;

// Reads the fields that fit the notification's code into an LvHeard, records it, then lets `react`
// run and returns its answer. Recording comes first, so the order stays right when `react` deletes
// items and so causes further notifications inside this one.
LRESULT listHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_NOTIFY || !listHost)
        return DefWindowProc(h, m, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    LvHeard heard{hdr->code, -2, 0, 0, 0};
    switch (hdr->code) {
    // These codes all carry an NMLISTVIEW, so one cast serves them.
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_COLUMNCLICK:
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_BEGINDRAG: {
        const auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
        heard = LvHeard{hdr->code, nm->iItem, nm->iSubItem, nm->uOldState, nm->uNewState};
        break;
    }
    case LVN_ITEMACTIVATE:
    case NM_CLICK:
    case NM_DBLCLK: heard.item = reinterpret_cast<NMITEMACTIVATE*>(l)->iItem; break;
    case LVN_GETDISPINFO: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
        heard.item = di->item.iItem;
        heard.subItem = di->item.iSubItem;
        listHost->asked.insert(di->item.iItem);
        // The text goes into the buffer the list supplies, cut to its size, and names the cell
        // asked for: row 70000, sub-item 1 gives "r70000c1". An expected text therefore also
        // proves which cell was requested.
        if (di->item.mask & LVIF_TEXT)
            std::snprintf(di->item.pszText, static_cast<std::size_t>(di->item.cchTextMax), "r%dc%d", di->item.iItem,
                          di->item.iSubItem);
        break;
    }
    case LVN_ENDLABELEDIT: {
        // A cancelled edit comes with a null text. The text is copied before `react` runs, because
        // `react` may delete the very item.
        const char* text = reinterpret_cast<NMLVDISPINFO*>(l)->item.pszText;
        listHost->endText = text ? text : "(null)";
        listHost->heard.push_back(heard);
        if (listHost->react)
            listHost->react(hdr);
        // This code returns on its own path because its answer decides the label; what `react`
        // returns is dropped here.
        return listHost->endAnswer;
    }
    default: break;
    }
    listHost->heard.push_back(heard);
    // Without `react` the answer is 0, which lets a change announced by LVN_ITEMCHANGING go ahead.
    return listHost->react ? listHost->react(hdr) : 0;
}

// A list is made as a child of a "ListHost" window, whose procedure writes into `record`. A test
// then sends messages or plays a script, and compares what was heard with the list's own state.
// report() and the static helpers wrap the messages, so the tests can speak of rows, texts and
// selections.
class ListView : public ctltest::ControlTest {
protected:
    ListView() {
        WNDCLASS wc;
        // The class outlives a single test, so only the first fixture registers it.
        if (!GetClassInfo(nullptr, "ListHost", &wc)) {
            wc.lpfnWndProc = listHostProc;
            wc.lpszClassName = "ListHost";
            RegisterClass(&wc);
        }
        // The record is hooked up before any list exists, so nothing a list sends is missed.
        listHost = &record;
        hostWindow = make("ListHost", 0, RECT{0, 0, 400, 300}, 60);
    }
    // `record` is destroyed before the base class's destructor runs, so a notification sent after
    // this point must not find it.
    ~ListView() override { listHost = nullptr; }

    HWND list(DWORD style = LVS_REPORT, int width = 300, int height = 200) {
        HWND l = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, hostWindow,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(70)), nullptr, nullptr);
        record.list = l;
        return l;
    }

    // Answers the new column's index, or -1 when the list refuses it.
    static int addColumn(HWND l, int index, const char* text, int width) {
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = const_cast<char*>(text);
        c.cx = width;
        return static_cast<int>(
            SendMessage(l, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c)));
    }
    // Answers the index the item really got, which differs from `index` in a sorted list.
    static int addItem(HWND l, int index, const char* text, LPARAM param = 0) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = index;
        it.pszText = const_cast<char*>(text);
        it.lParam = param;
        return static_cast<int>(SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
    }
    static void setText(HWND l, int index, int sub, const char* text) {
        LVITEM it;
        it.iSubItem = sub;
        it.pszText = const_cast<char*>(text);
        SendMessage(l, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    }
    // This hides ControlTest::text, which reads a window's text; a test that wants that one must
    // qualify the name. Texts of 64 characters or more come back cut.
    static std::string text(HWND l, int index, int sub = 0) {
        char buffer[64] = {};
        LVITEM it;
        it.iSubItem = sub;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        SendMessage(l, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
        return buffer;
    }
    // The first sub-items of all rows, joined by single spaces, so that one string compares both
    // the order and the count.
    static std::string texts(HWND l) {
        std::string out;
        const int n = static_cast<int>(SendMessage(l, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            out += (i ? " " : "") + text(l, i);
        return out;
    }
    // `mask` picks the bits to change and `state` gives their new values; bits outside the mask
    // keep theirs.
    static void setState(HWND l, int index, UINT state, UINT mask) {
        LVITEM it;
        it.state = state;
        it.stateMask = mask;
        SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    }
    static std::vector<int> selection(HWND l) {
        std::vector<int> out;
        // The search starts after the index given, so -1 begins at row 0 and each hit becomes the
        // next start. The answer -1 ends the loop.
        for (int i = static_cast<int>(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
             i = static_cast<int>(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
            out.push_back(i);
        return out;
    }
    static RECT itemRect(HWND l, int index, int code = LVIR_LABEL) {
        RECT r{};
        // LVM_GETITEMRECT takes the part wanted in `left` and then overwrites the whole rectangle
        // with the answer.
        r.left = code;
        SendMessage(l, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // A point just inside the label's left edge, so it hits the label even when the text is short.
    static POINT labelPoint(HWND l, int index) {
        const RECT r = itemRect(l, index);
        return POINT{r.left + 3, (r.top + r.bottom) / 2};
    }

    // A report of 3 columns and `rows` rows named "a0", "a1", ...
    HWND report(int rows, DWORD style = LVS_REPORT) {
        HWND l = list(style);
        // The columns end at 80 + 60 + 60 = 200 in a list 300 wide, which leaves bare space at the
        // right for clicks beside the rows.
        addColumn(l, 0, "Name", 80);
        addColumn(l, 1, "Size", 60);
        addColumn(l, 2, "Kind", 60);
        for (int i = 0; i < rows; ++i) {
            const std::string name = "a" + std::to_string(i);
            // The row's number is also its data. Column 2 is left without text.
            addItem(l, i, name.c_str(), i);
            setText(l, i, 1, ("s" + std::to_string(i)).c_str());
        }
        // Filling the list has sent notifications of its own; a test must start from an empty
        // record.
        record.heard.clear();
        return l;
    }

    ListHostRecord record;
    HWND hostWindow = nullptr;
};

TEST_F(ListView, NotificationOrdersPerUserAction) {
    HWND l = report(6);
    // The cases are one continuous session on a single list: each starts from the selection and
    // focus the one before left, so they can't be reordered or run alone.
    struct Case {
        const char* name;
        std::function<void(uitest::Script&)> steps;
        // A row that changes gives an LVN_ITEMCHANGING and LVN_ITEMCHANGED pair, so the codes hold
        // one pair for each entry of `changed`. A held modifier adds an LVN_KEYDOWN of its own
        // before that of the main key.
        std::vector<UINT> codes;
        std::vector<int> changed;
        std::vector<int> selection;
    };
    // Shift+Down from row 0 first takes the focus from 0, then selects and focuses 1: two pairs.
    // Down alone starts from {0, 1} with the focus on 1: rows 1 and 0 lose their state and row 2
    // gains it, three pairs. Typing "a" moves from row 3 on to row 4, and the "5" that follows
    // makes "a5" and moves to row 5.
    const Case cases[] = {
        {"a click selects and focuses",
         [&](uitest::Script& s) { s.click(l, labelPoint(l, 0)); },
         {LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK},
         {0},
         {0}},
        {"Shift+Down extends by one row",
         [&](uitest::Script& s) { s.keyDown(VK_SHIFT).key(VK_DOWN).keyUp(VK_SHIFT); },
         {LVN_KEYDOWN, LVN_KEYDOWN, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {0, 1},
         {0, 1}},
        {"Shift+Down again adds the next row only",
         [&](uitest::Script& s) { s.keyDown(VK_SHIFT).key(VK_DOWN).keyUp(VK_SHIFT); },
         {LVN_KEYDOWN, LVN_KEYDOWN, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {1, 2},
         {0, 1, 2}},
        {"Shift+Up gives the last row back",
         [&](uitest::Script& s) { s.keyDown(VK_SHIFT).key(VK_UP).keyUp(VK_SHIFT); },
         {LVN_KEYDOWN, LVN_KEYDOWN, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {2, 1},
         {0, 1}},
        {"Down alone keeps one row",
         [&](uitest::Script& s) { s.key(VK_DOWN); },
         {LVN_KEYDOWN, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING,
          LVN_ITEMCHANGED},
         {1, 0, 2},
         {2}},
        {"Ctrl+Down moves only the focus",
         [&](uitest::Script& s) { s.keyDown(VK_CONTROL).key(VK_DOWN).keyUp(VK_CONTROL); },
         {LVN_KEYDOWN, LVN_KEYDOWN, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {2, 3},
         {2}},
        {"Ctrl+Space adds the focused row",
         [&](uitest::Script& s) { s.keyDown(VK_CONTROL).key(VK_SPACE).keyUp(VK_CONTROL); },
         {LVN_KEYDOWN, LVN_KEYDOWN, LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {3},
         {2, 3}},
        {"Return activates",
         [&](uitest::Script& s) { s.key(VK_RETURN); },
         {LVN_KEYDOWN, NM_RETURN, LVN_ITEMACTIVATE},
         {},
         {2, 3}},
        {"a typed letter finds the row",
         [&](uitest::Script& s) { s.advance(2000).chars("a5"); },
         {LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED,
          LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {3, 2, 4, 4, 5},
         {5}},
        {"a click beside the rows clears the selection",
         [&](uitest::Script& s) {
             // x 250 is right of the columns, which end at 200. Only row 5 was selected, so one
             // pair reports the clearing.
             s.click(l, POINT{250, 180});
         },
         {LVN_ITEMCHANGING, LVN_ITEMCHANGED},
         {5},
         {}},
    };
    for (const Case& c : cases) {
        record.heard.clear();
        c.steps(scr.script());
        scr.run();
        EXPECT_EQ(record.codes(), c.codes) << c.name;
        EXPECT_EQ(record.changed(), c.changed) << c.name;
        // The notifications alone could be right while the list's state is wrong, so the state is
        // read back as well.
        EXPECT_EQ(selection(l), c.selection) << c.name;
    }
    DestroyWindow(l);
}

TEST_F(ListView, AHeaderClickNamesItsColumn) {
    HWND l = report(3);
    HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    RECT r{};
    // The header is a window of its own with its own coordinates, so the rectangle can be used
    // directly for clicks on it.
    ASSERT_TRUE(SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.right - r.left, 60);
    scr.script().click(header, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    scr.run();
    // The host hears the header's own HDN_ITEMCLICK first, then the list's LVN_COLUMNCLICK made
    // from it.
    EXPECT_EQ(record.codes(), (std::vector<UINT>{HDN_ITEMCLICK, LVN_COLUMNCLICK}));
    ASSERT_EQ(record.heard.size(), 2u);
    // A column click belongs to no row: the item is -1 and the column stands in iSubItem.
    EXPECT_EQ(record.heard[1].item, -1);
    EXPECT_EQ(record.heard[1].subItem, 1);

    // LVS_NOSORTHEADER: the header is no button.
    SetWindowLongPtr(l, GWL_STYLE, GetWindowLongPtr(l, GWL_STYLE) | LVS_NOSORTHEADER);
    record.heard.clear();
    scr.script().click(header, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    scr.run();
    EXPECT_EQ(record.codes(), std::vector<UINT>{});
    DestroyWindow(l);
}

// The list being sorted, for callbacks that must send it messages; a comparison is handed only its
// two values and the parameter. It is set before each sort.
HWND lvSortedList = nullptr;

// `direction` is 1 or -1 and turns the result round; equal values give 0 either way.
int lvCompareParams(LPARAM a, LPARAM b, LPARAM direction) {
    return static_cast<int>(direction) * (a < b ? -1 : (a > b ? 1 : 0));
}

// LVM_SORTITEMSEX's callback reads the items by the indices it is given.
int lvCompareTexts(LPARAM a, LPARAM b, LPARAM) {
    char ta[32] = {}, tb[32] = {};
    LVITEM it;
    it.cchTextMax = sizeof ta;
    it.pszText = ta;
    SendMessage(lvSortedList, LVM_GETITEMTEXT, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&it));
    it.pszText = tb;
    SendMessage(lvSortedList, LVM_GETITEMTEXT, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&it));
    return std::strcmp(ta, tb);
}

// Deletes row 0 in the middle of a sort, so the list must notice that its rows changed under it
// and give up.
int lvCompareAndDelete(LPARAM a, LPARAM b, LPARAM) {
    SendMessage(lvSortedList, LVM_DELETEITEM, 0, 0);
    return a < b ? -1 : 1;
}

TEST_F(ListView, SortingByCallbacksOrdersTheRowsAndKeepsTheSelection) {
    struct Case {
        const char* name;
        UINT message;
        PFNLVCOMPARE compare;
        WPARAM param;
        BOOL answer;
        std::string order;
        std::string selected;  // the text of the selected row afterwards
    };
    // The rows start as c a d b with data 3 1 4 2. The deleting callback removes "c" in its first
    // call; the sort then ends with FALSE and the rest keep their old order, a d b, so no second
    // row was lost. Without a callback nothing moves.
    const Case cases[] = {
        {"by data, rising", LVM_SORTITEMS, lvCompareParams, 1, TRUE, "a b c d", "b"},
        {"by data, falling", LVM_SORTITEMS, lvCompareParams, static_cast<WPARAM>(-1), TRUE, "d c b a", "b"},
        {"by text through the indices", LVM_SORTITEMSEX, lvCompareTexts, 0, TRUE, "a b c d", "b"},
        {"a callback deleting items ends the sort", LVM_SORTITEMS, lvCompareAndDelete, 0, FALSE, "a d b", "b"},
        {"no callback", LVM_SORTITEMS, nullptr, 0, FALSE, "c a d b", "b"},
    };
    for (const Case& c : cases) {
        HWND l = list(LVS_REPORT);
        lvSortedList = l;
        addColumn(l, 0, "Name", 80);
        const char* names[] = {"c", "a", "d", "b"};
        const LPARAM data[] = {3, 1, 4, 2};
        for (int i = 0; i < 4; ++i)
            addItem(l, i, names[i], data[i]);
        // Row 3 is "b". Its index changes with the sort, to 1 rising and to 2 falling, so checking
        // the text shows that the state went with the item and did not stay at the index.
        setState(l, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(SendMessage(l, c.message, c.param, reinterpret_cast<LPARAM>(c.compare)), c.answer) << c.name;
        EXPECT_EQ(texts(l), c.order) << c.name;
        const std::vector<int> sel = selection(l);
        ASSERT_EQ(sel.size(), 1u) << c.name;
        EXPECT_EQ(text(l, sel[0]), c.selected) << c.name;
        // The focus must land on the same row as the selection.
        EXPECT_EQ(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), sel[0]) << c.name;
        DestroyWindow(l);
    }
    lvSortedList = nullptr;
}

TEST_F(ListView, OwnerDataAsksOnlyForTheRowsShown) {
    HWND l = list(LVS_REPORT | LVS_OWNERDATA);
    addColumn(l, 0, "Name", 80);
    addColumn(l, 1, "Size", 60);
    ASSERT_TRUE(SendMessage(l, LVM_SETITEMCOUNT, 100000, 0));
    EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 100000);
    SetFocus(l);
    for (int step = 0; step < 3; ++step) {
        // The record is emptied right before a full repaint, so `asked` holds just the rows this
        // one paint needed.
        record.asked.clear();
        InvalidateRect(l, nullptr, TRUE);
        UpdateWindow(l);
        const int top = static_cast<int>(SendMessage(l, LVM_GETTOPINDEX, 0, 0));
        const int page = static_cast<int>(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0));
        ASSERT_FALSE(record.asked.empty()) << step;
        // The set is ordered, so its first and last entries bound all the rows asked for.
        EXPECT_GE(*record.asked.begin(), top) << step;
        EXPECT_LE(*record.asked.rbegin(), top + page) << step;  // the partly shown row below counts
        // Reading a cell far out of view asks the parent too and puts row 70000 into `asked`. That
        // is why it comes after the range checks, and the next step clears it.
        EXPECT_EQ(text(l, 70000, 1), "r70000c1");
        // The next step checks the same bounds at another scroll position.
        scr.script().key(VK_NEXT).key(VK_NEXT);
        scr.run();
    }
    EXPECT_GT(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 0);
    // A focus move inside the page repaints, and so asks for, the two rows
    // it changed and no other.
    const int top = static_cast<int>(SendMessage(l, LVM_GETTOPINDEX, 0, 0));
    // Index -1 addresses all rows: with the mask on LVIS_SELECTED and no state bit set, this
    // clears the whole selection, so no other row changes its look with the key below.
    LVITEM none;
    none.stateMask = LVIS_SELECTED;
    SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEM focus;
    focus.state = focus.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(top + 2), reinterpret_cast<LPARAM>(&focus));
    // Paints what the two state changes made stale before the record is cleared; otherwise those
    // rows would be counted with the key's.
    UpdateWindow(l);
    record.asked.clear();
    // The focus goes from top + 2 to top + 3, so the old row and the new one are drawn again.
    scr.script().key(VK_DOWN);
    scr.run();
    EXPECT_EQ(record.asked, (std::set<int>{top + 2, top + 3}));
    // A count past the bound is refused, the old one kept.
    EXPECT_FALSE(SendMessage(l, LVM_SETITEMCOUNT, 2000000000, 0));
    EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 100000);
    DestroyWindow(l);
}

TEST_F(ListView, BadInputIsRefused) {
    HWND l = report(3);
    char buffer[16] = {};
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = buffer;
    col.cchTextMax = sizeof buffer;
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    struct Case {
        const char* name;
        UINT message;
        WPARAM w;
        LPARAM lp;
        LRESULT answer;
    };
    // Row 0 exists but sub-item 9 has no column; below, item 3 is the first index past the three
    // rows.
    LVITEM farSub = item;
    farSub.iItem = 0;
    farSub.iSubItem = 9;
    LVITEM farItem = item;
    farItem.iItem = 3;
    // The list has 3 columns and 3 rows, so 3 is the first bad index for both. `answer` follows
    // the message's own way to fail: FALSE or 0 for most, -1 where the answer would be an index or
    // where 0 would mean something else.
    const Case cases[] = {
        {"GETCOLUMN past the last", LVM_GETCOLUMN, 3, reinterpret_cast<LPARAM>(&col), FALSE},
        {"GETCOLUMN negative", LVM_GETCOLUMN, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&col), FALSE},
        {"SETCOLUMN past the last", LVM_SETCOLUMN, 7, reinterpret_cast<LPARAM>(&col), FALSE},
        {"DELETECOLUMN past the last", LVM_DELETECOLUMN, 3, 0, FALSE},
        {"GETCOLUMNWIDTH past the last", LVM_GETCOLUMNWIDTH, 3, 0, 0},
        {"SETCOLUMNWIDTH past the last", LVM_SETCOLUMNWIDTH, 3, 50, FALSE},
        {"SETCOLUMNWIDTH autosize past the last", LVM_SETCOLUMNWIDTH, 3, MAKELPARAM(static_cast<WORD>(-1), 0), FALSE},
        {"INSERTCOLUMN negative", LVM_INSERTCOLUMN, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&col), -1},
        {"INSERTCOLUMN without a record", LVM_INSERTCOLUMN, 0, 0, -1},
        {"GETITEM past the last", LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&farItem), FALSE},
        {"SETITEM of a sub-item with no column", LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&farSub), FALSE},
        {"INSERTITEM without a record", LVM_INSERTITEM, 0, 0, -1},
        {"DELETEITEM past the last", LVM_DELETEITEM, 3, 0, FALSE},
        {"GETNEXTITEM below the last", LVM_GETNEXTITEM, 2, LVNI_BELOW, -1},
        {"GETNEXTITEM from nowhere, by direction", LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_BELOW, -1},
        {"FINDITEM without a record", LVM_FINDITEM, static_cast<WPARAM>(-1), 0, -1},
        {"SORTITEMS without a callback", LVM_SORTITEMS, 0, 0, FALSE},
        {"SETIMAGELIST of no kind", LVM_SETIMAGELIST, 5, 0, 0},
        {"SETVIEW of no view", LVM_SETVIEW, 9, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(l, c.message, c.w, c.lp), c.answer) << c.name;
    // Refusing is not enough: the count, a width and a text must be what report() made them.
    EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    EXPECT_EQ(text(l, 0, 1), "s0");
    DestroyWindow(l);
}

TEST_F(ListView, FindAndNextItemAnswers) {
    HWND l = list(LVS_REPORT);
    addColumn(l, 0, "Name", 80);
    const char* names[] = {"apple", "Banana", "berry", "cherry", "apricot"};
    // The data are 10 to 14, so the search for 13 must answer index 3 and can't be confused with
    // an index.
    for (int i = 0; i < 5; ++i)
        addItem(l, i, names[i], 10 + i);
    setState(l, 1, LVIS_SELECTED, LVIS_SELECTED);
    setState(l, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Find {
        const char* name;
        UINT flags;
        const char* text;
        LPARAM param;
        int start;
        int answer;
    };
    // The start itself is left out, and -1 begins at row 0: "ap" after 0 skips "apple" and finds
    // "apricot" at 4. After row 2 no text starts with "b", so the answer is -1, unless LVFI_WRAP
    // lets the search go on from the top to "Banana" at 1.
    const Find finds[] = {
        {"whole text, any case", LVFI_STRING, "banana", 0, -1, 1},
        {"a prefix is not a whole text", LVFI_STRING, "ban", 0, -1, -1},
        {"partial", LVFI_PARTIAL | LVFI_STRING, "ap", 0, -1, 0},
        {"partial after the start", LVFI_PARTIAL | LVFI_STRING, "ap", 0, 0, 4},
        {"no wrap past the end", LVFI_PARTIAL | LVFI_STRING, "b", 0, 2, -1},
        {"wrap past the end", LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, "b", 0, 2, 1},
        {"by data", LVFI_PARAM, nullptr, 13, -1, 3},
        {"by data, none", LVFI_PARAM, nullptr, 99, -1, -1},
    };
    for (const Find& f : finds) {
        LVFINDINFO fi;
        fi.flags = f.flags;
        fi.psz = f.text;
        fi.lParam = f.param;
        EXPECT_EQ(SendMessage(l, LVM_FINDITEM, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(&fi)), f.answer)
            << f.name;
    }
    struct Next {
        int start;
        UINT flags;
        int answer;
    };
    // Rows 1 and 3 are selected and 3 has the focus. State flags given together must all hold, so
    // selected and focused gives 3, not 1. In a report the directions above and below are the
    // neighbouring rows, and nothing lies to the right.
    const Next nexts[] = {
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
        {-1, LVNI_ALL, 0},
        {4, LVNI_ALL, -1},
        {2, LVNI_BELOW, 3},
        {2, LVNI_ABOVE, 1},
        {0, LVNI_ABOVE, -1},
        {0, LVNI_BELOW | LVNI_SELECTED, 1},
        {2, LVNI_TORIGHT, -1},
    };
    for (const Next& n : nexts)
        EXPECT_EQ(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(n.start), n.flags), n.answer)
            << n.start << " flags " << n.flags;
    DestroyWindow(l);
}

TEST_F(ListView, HitTestsInEveryView) {
    struct Case {
        const char* name;
        DWORD view;
        int item;
    };
    const Case cases[] = {
        {"report", LV_VIEW_DETAILS, 7},
        {"list", LV_VIEW_LIST, 7},
        {"small icons", LV_VIEW_SMALLICON, 7},
        {"icons", LV_VIEW_ICON, 7},
    };
    for (const Case& c : cases) {
        HWND l = report(20);
        // LVM_SETVIEW answers 1 when the view was taken; the same list is used, so its rows have
        // to be laid out anew.
        ASSERT_EQ(SendMessage(l, LVM_SETVIEW, c.view, 0), 1) << c.name;
        EXPECT_EQ(static_cast<DWORD>(SendMessage(l, LVM_GETVIEW, 0, 0)), c.view) << c.name;
        const RECT bounds = itemRect(l, c.item, LVIR_BOUNDS);
        const RECT label = itemRect(l, c.item, LVIR_LABEL);
        EXPECT_LT(bounds.left, bounds.right) << c.name;
        LVHITTESTINFO hi;
        // The point comes from the rectangle the list itself reports, so drawing positions and hit
        // testing are checked against each other in each view.
        hi.pt = POINT{label.left + 2, label.top + 2};
        EXPECT_EQ(SendMessage(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.item) << c.name;
        EXPECT_EQ(hi.flags, LVHT_ONITEMLABEL) << c.name;
        // y 400 is below the list, which is 200 high. The flags must say so and keep nothing of
        // the hit before.
        hi.pt = POINT{5, 400};
        EXPECT_EQ(SendMessage(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), -1) << c.name;
        EXPECT_EQ(hi.flags, LVHT_BELOW) << c.name;
        DestroyWindow(l);
    }
    // Report: a sub-item hit names its column; without full-row select the
    // sub-items are no part of the item.
    HWND l = report(5);
    const RECT sub = [&] {
        RECT r{};
        // LVM_GETSUBITEMRECT takes the sub-item in `top` and the part wanted in `left`, and
        // returns the rectangle in the same record.
        r.top = 1;
        r.left = LVIR_BOUNDS;
        SendMessage(l, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
        return r;
    }();
    LVHITTESTINFO hi;
    hi.pt = POINT{sub.left + 3, sub.top + 2};
    EXPECT_EQ(SendMessage(l, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hi)), -1);
    // The first argument is the mask, so only the full-row bit changes. The same point that hit
    // nothing now belongs to row 2, and iSubItem names column 1.
    SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    EXPECT_EQ(SendMessage(l, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 2);
    EXPECT_EQ(hi.iSubItem, 1);
    DestroyWindow(l);
}

TEST_F(ListView, ColumnsSizeToTheirContent) {
    // No rows yet: the widths below must come from the two labels added here and from the titles.
    HWND l = report(0);
    addItem(l, 0, "short");
    addItem(l, 1, "a much longer label than the others");
    setText(l, 0, 1, "x");
    const int wide = static_cast<int>(
        SendMessage(l, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>("a much longer label than the others")));
    // The automatic widths are negative numbers in a 16-bit half of the LPARAM, hence the cast;
    // the list has to read the sign back.
    ASSERT_TRUE(SendMessage(l, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0)));
    const int auto0 = static_cast<int>(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0));
    EXPECT_GT(auto0, wide);
    // The column is wider than its longest text by a margin, and the bound keeps that margin from
    // growing without notice.
    EXPECT_LT(auto0, wide + 40);
    // With the header: column 1's content is narrower than its title.
    ASSERT_TRUE(SendMessage(l, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0)));
    // Column 1 holds just "x", so its content width is less than what the title "Size" needs.
    const int content1 = static_cast<int>(SendMessage(l, LVM_GETCOLUMNWIDTH, 1, 0));
    ASSERT_TRUE(SendMessage(l, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0)));
    EXPECT_GT(SendMessage(l, LVM_GETCOLUMNWIDTH, 1, 0), content1);
    // The last column, sized with its header, fills the rest of the list.
    ASSERT_TRUE(SendMessage(l, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0)));
    RECT client{};
    GetClientRect(l, &client);
    int total = 0;
    for (int c = 0; c < 3; ++c)
        total += static_cast<int>(SendMessage(l, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    EXPECT_EQ(total, client.right);
    // The header shows the widths, and a double click on a divider sizes
    // the column to its content.
    HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
    // Column 0 is made too narrow first, so the double click has something to correct.
    ASSERT_TRUE(SendMessage(l, LVM_SETCOLUMNWIDTH, 0, 30));
    RECT r{};
    SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right - r.left, 30);
    // Two clicks with no time between them on the right edge of column 0 make the double click.
    // The width must equal the one LVSCW_AUTOSIZE gave before.
    scr.script().click(header, POINT{r.right, 5}).click(header, POINT{r.right, 5});
    scr.run();
    EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), auto0);
    DestroyWindow(l);
}

TEST_F(ListView, LabelEditingCommitsOrCancels) {
    struct Case {
        const char* name;
        int endKey;
        LRESULT answer;
        std::string endText;
        std::string label;
    };
    // The label starts as "a1". With Escape the list reports a null text and keeps the old label,
    // though the parent's answer is TRUE.
    const Case cases[] = {
        {"Enter, kept", VK_RETURN, TRUE, "renamed", "renamed"},
        {"Enter, refused", VK_RETURN, FALSE, "renamed", "a1"},
        {"Escape", VK_ESCAPE, TRUE, "(null)", "a1"},
    };
    for (const Case& c : cases) {
        HWND l = report(3, LVS_REPORT | LVS_EDITLABELS);
        record.endAnswer = c.answer;
        record.endText = "(none)";
        SetFocus(l);
        setState(l, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Selecting row 1 has sent notifications that are no part of the edit.
        record.heard.clear();
        // F2 edits the focused row. It is run on its own, so the edit control exists before the
        // next lines look for it.
        scr.script().key(0x71 /* F2 */);
        scr.run();
        HWND edit = reinterpret_cast<HWND>(SendMessage(l, LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(ctltest::ControlTest::text(edit), "a1") << c.name;
        // End goes behind the old text and two Backspaces remove "a1", so the new text starts from
        // an empty field whatever was selected at first.
        scr.script().key(VK_END);
        for (int k = 0; k < 2; ++k)
            scr.script().key(VK_BACK);
        scr.script().chars("renamed").key(c.endKey);
        scr.run();
        // The one LVN_KEYDOWN is F2. The later keys go to the edit control, so the list must not
        // report them.
        EXPECT_EQ(record.codes(), (std::vector<UINT>{LVN_KEYDOWN, LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT})) << c.name;
        EXPECT_EQ(record.endText, c.endText) << c.name;
        EXPECT_EQ(text(l, 1), c.label) << c.name;
        EXPECT_FALSE(IsWindow(edit)) << c.name;
        DestroyWindow(l);
    }
    // A click on the one selected item's label edits it on release.
    HWND l = report(3, LVS_REPORT | LVS_EDITLABELS);
    // The first click selects row 2. The pause keeps the second from making a double click, so it
    // counts as a click on a row that is already the only one selected.
    scr.script().click(l, labelPoint(l, 2)).advance(1000).click(l, labelPoint(l, 2));
    scr.run();
    EXPECT_NE(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
    DestroyWindow(l);
}

TEST_F(ListView, AnItemDeletedInItsOwnNotificationIsNotUsedAgain) {
    struct Case {
        const char* name;
        UINT code;  // the parent deletes item 2 when it hears this about it
        // The steps get the list as an argument, since each case makes a new one.
        std::function<void(HWND, uitest::Script&)> steps;
    };
    const Case cases[] = {
        {"while it changes", LVN_ITEMCHANGED, [](HWND l, uitest::Script& s) { s.click(l, labelPoint(l, 2)); }},
        {"while it is refused or not", LVN_ITEMCHANGING,
         [](HWND l, uitest::Script& s) { s.click(l, labelPoint(l, 2)); }},
        {"while it is activated", LVN_ITEMACTIVATE,
         [](HWND l, uitest::Script& s) {
             // The state is set inside the script, while the list is being watched. Only Return
             // then sends LVN_ITEMACTIVATE for row 2.
             s.call([l] { setState(l, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }).key(VK_RETURN);
         }},
        {"while it is dragged", LVN_BEGINDRAG,
         [](HWND l, uitest::Script& s) {
             const POINT p = labelPoint(l, 2);
             // The move of 20 pixels each way with the button held is far enough to count as a
             // drag and not as a click.
             s.move(l, p).down().move(l, POINT{p.x + 20, p.y + 20}).up();
         }},
        {"while its label edit ends", LVN_ENDLABELEDIT,
         [](HWND l, uitest::Script& s) {
             s.call([l] { SendMessage(l, LVM_EDITLABEL, 2, 0); }).chars("zz").key(VK_RETURN);
         }},
    };
    for (const Case& c : cases) {
        HWND l = report(5, LVS_REPORT | LVS_EDITLABELS);
        SetFocus(l);
        // Once row 2 is gone, the row after it has index 2. Without this flag a later notification
        // about that row would delete it as well.
        bool deleted = false;
        record.react = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code != c.code || deleted)
                return 0;
            const auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            // The end of an edit carries its index in an NMLVDISPINFO; the other codes have it
            // where NMLISTVIEW does. Each record is read only after the code has matched above.
            const int item = c.code == LVN_ENDLABELEDIT ? reinterpret_cast<NMLVDISPINFO*>(hdr)->item.iItem : nm->iItem;
            if (item == 2) {
                deleted = true;
                SendMessage(l, LVM_DELETEITEM, 2, 0);
            }
            // For LVN_ITEMCHANGING this 0 allows the change, so the list goes on to apply it and
            // must see for itself that the row no longer exists.
            return 0;
        };
        c.steps(l, scr.script());
        scr.run();
        // The lambda refers to `deleted` and `l`, which end with this turn of the loop, while
        // destroying the list can still send notifications.
        record.react = nullptr;
        EXPECT_TRUE(deleted) << c.name;
        // Just "a2" is missing, so the deletion happened once and hit the right row.
        EXPECT_EQ(texts(l), "a0 a1 a3 a4") << c.name;
        // The row that moved into its place took nothing of it.
        EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), 0) << c.name;
        DestroyWindow(l);
    }
}

TEST_F(ListView, CallbackTextsAndCheckBoxes) {
    HWND l = report(0);
    // A mask of 0 replaces all the extended styles at once.
    SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    for (int i = 0; i < 3; ++i) {
        LVITEM it;
        it.mask = LVIF_TEXT;
        it.iItem = i;
        // The row stores no text of its own; the list asks the parent each time, and listHostProc
        // answers with the cell's name.
        it.pszText = LPSTR_TEXTCALLBACK;
        SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_EQ(text(l, 1), "r1c0");
    // State image 1 is the empty box and 2 the checked one, so rows start unchecked.
    EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    // A click on the box and Space each toggle it.
    const RECT bounds = itemRect(l, 1, LVIR_BOUNDS);
    record.heard.clear();
    // Six pixels from the row's left edge is on the box, in front of the label.
    scr.script().click(l, POINT{bounds.left + 6, (bounds.top + bounds.bottom) / 2});
    scr.run();
    EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    ASSERT_GE(record.changed().size(), 1u);
    setState(l, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(l);
    // Space acts on the focused row 0, whose box was still empty, so it too goes from 1 to 2.
    scr.script().key(VK_SPACE);
    scr.run();
    EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    DestroyWindow(l);
}

TEST_F(ListView, StylesShapeInsertionAndSelection) {
    struct Case {
        const char* name;
        DWORD style;
        std::string order;
        std::vector<int> afterShiftDown;  // from item 0 selected
    };
    // The sorted styles choose the place themselves and ignore the index asked for; "Fig" falls
    // between "apple" and "pear" because case does not count. With a single selection Shift+Down
    // simply moves from row 0 to row 1.
    const Case cases[] = {
        {"plain", LVS_REPORT, "pear apple Fig", {0, 1}},
        {"sorted up, any case", LVS_REPORT | LVS_SORTASCENDING, "apple Fig pear", {0, 1}},
        {"sorted down", LVS_REPORT | LVS_SORTDESCENDING, "pear Fig apple", {0, 1}},
        {"single selection ignores Shift", LVS_REPORT | LVS_SINGLESEL, "pear apple Fig", {1}},
    };
    for (const Case& c : cases) {
        HWND l = list(c.style);
        addColumn(l, 0, "Name", 80);
        addItem(l, 0, "pear");
        addItem(l, 1, "apple");
        addItem(l, 2, "Fig");
        EXPECT_EQ(texts(l), c.order) << c.name;
        SetFocus(l);
        setState(l, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        scr.script().keyDown(VK_SHIFT).key(VK_DOWN).keyUp(VK_SHIFT);
        scr.run();
        EXPECT_EQ(selection(l), c.afterShiftDown) << c.name;
        // Selecting another row by message keeps one row with LVS_SINGLESEL.
        setState(l, 2, LVIS_SELECTED, LVIS_SELECTED);
        // Rows 0 and 1 are selected from before, so adding row 2 makes 3. With LVS_SINGLESEL the
        // new row replaces the old one and the count stays 1.
        EXPECT_EQ(SendMessage(l, LVM_GETSELECTEDCOUNT, 0, 0), (c.style & LVS_SINGLESEL) ? 1 : 3) << c.name;
        DestroyWindow(l);
    }
}

TEST_F(ListView, OwnerDataTypeAheadAsksTheParent) {
    HWND l = list(LVS_REPORT | LVS_OWNERDATA);
    addColumn(l, 0, "Name", 80);
    SendMessage(l, LVM_SETITEMCOUNT, 1000, 0);
    std::string asked;
    // The list has no texts to search, so it hands the typed prefix to the parent. "r" alone gets
    // -1, "r5" gets 500, and "x" gets an index beyond the 1000 rows. `asked` keeps the latest
    // prefix.
    record.react = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != LVN_ODFINDITEM)
            return 0;
        const auto* nm = reinterpret_cast<NMLVFINDITEM*>(hdr);
        asked = nm->lvfi.psz ? nm->lvfi.psz : "";
        return asked == "r5" ? 500 : (asked == "x" ? 5000 : -1);  // 5000: past the count
    };
    SetFocus(l);
    scr.script().chars("r5");
    scr.run();
    EXPECT_EQ(asked, "r5");
    EXPECT_EQ(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 500);
    EXPECT_EQ(selection(l), std::vector<int>{500});
    // The focused row must also have been scrolled into view, so the page can't end before row
    // 500.
    EXPECT_GE(SendMessage(l, LVM_GETTOPINDEX, 0, 0) + SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0), 500);
    // The pause starts a new prefix; otherwise the parent would be asked for "r5x".
    scr.script().advance(2000).chars("x");
    scr.run();
    EXPECT_EQ(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 500)
        << "an answer out of range is none";
    // The lambda refers to the local `asked`, so it must go before the test ends.
    record.react = nullptr;
    DestroyWindow(l);
}

TEST_F(ListView, TheSelectionIsPaintedWhereItShows) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool focused;
        COLORREF label;    // behind row 1's label, right of its text
        COLORREF subItem;  // in row 1's second column
    };
    const COLORREF window = GetSysColor(COLOR_WINDOW), hilite = GetSysColor(COLOR_HIGHLIGHT),
                   face = GetSysColor(COLOR_3DFACE);
    // The highlight covers only the label unless full-row select is on. Without the focus the
    // selection is not painted, except with LVS_SHOWSELALWAYS, which shows it in the face colour.
    const Case cases[] = {
        {"focused", LVS_REPORT, 0, true, hilite, window},
        {"focused, full row", LVS_REPORT, LVS_EX_FULLROWSELECT, true, hilite, hilite},
        {"unfocused", LVS_REPORT, 0, false, window, window},
        {"unfocused, always shown", LVS_REPORT | LVS_SHOWSELALWAYS, 0, false, face, window},
    };
    for (const Case& c : cases) {
        HWND l = report(4, c.style);
        SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, c.exStyle);
        setState(l, 1, LVIS_SELECTED, LVIS_SELECTED);
        // The focus is moved to the host on purpose, so the unfocused cases don't depend on where
        // it was before.
        SetFocus(c.focused ? l : hostWindow);
        InvalidateRect(l, nullptr, TRUE);
        UpdateWindow(l);
        const PixelBuffer p = uitest::Screen::snapshot(l);
        const RECT label = itemRect(l, 1, LVIR_LABEL);
        RECT sub{};
        sub.top = 1;
        sub.left = LVIR_BOUNDS;
        SendMessage(l, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&sub));
        const int y = (label.top + label.bottom) / 2;
        // Three pixels inside the right edge the short "a1" has ended, so the pixel is pure
        // background. pixelFromColor turns the COLORREF into the buffer's channel order, and the
        // mask drops the fourth byte.
        EXPECT_EQ(p.pixel(label.right - 3, y) & 0xFFFFFF, pixelFromColor(c.label) & 0xFFFFFF) << c.name;
        EXPECT_EQ(p.pixel(sub.right - 3, y) & 0xFFFFFF, pixelFromColor(c.subItem) & 0xFFFFFF) << c.name;
        // One row height lower is the same spot in row 2, which shows that the highlight ends with
        // its row.
        EXPECT_EQ(p.pixel(label.right - 3, y + (label.bottom - label.top)) & 0xFFFFFF,
                  pixelFromColor(window) & 0xFFFFFF)
            << c.name << ": row 2 is not selected";
        DestroyWindow(l);
    }
    // Grid lines: under every row and right of every column, below the rows too.
    HWND l = report(2);
    // The same two pixels are read without grid lines first and with them after, so the face
    // colour can only come from the lines.
    for (DWORD ex : {DWORD{0}, LVS_EX_GRIDLINES}) {
        SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, ex);
        UpdateWindow(l);
        const PixelBuffer p = uitest::Screen::snapshot(l);
        const RECT row = itemRect(l, 0, LVIR_BOUNDS);
        const std::uint32_t want = pixelFromColor(ex ? face : window) & 0xFFFFFF;
        EXPECT_EQ(p.pixel(row.left + 40, row.bottom - 1) & 0xFFFFFF, want) << "under row 0, grid " << ex;
        // Column 0 is 80 wide, so its last pixel is at 79; 60 pixels further down there are no
        // rows left, yet the line goes on.
        EXPECT_EQ(p.pixel(row.left + 79, row.bottom + 60) & 0xFFFFFF, want)
            << "column 0's edge below the rows, grid " << ex;
    }
    DestroyWindow(l);
}

TEST_F(ListView, HeaderAndImageListsShapeTheRows) {
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 4, 4);
    HIMAGELIST big = ImageList_Create(48, 48, ILC_COLOR32, 4, 4);
    struct Case {
        const char* name;
        DWORD style;
        bool images;
        bool headerShown;
        int iconWidth;  // of LVIR_ICON
    };
    // With small images the icon part is 18 wide, 2 more than the 16-pixel image, in both the
    // report and the list view. The icon view uses the big list instead and is 48 wide. Without
    // images the part has no width.
    const Case cases[] = {
        {"report", LVS_REPORT, false, true, 0},
        {"report without a header", LVS_REPORT | LVS_NOCOLUMNHEADER, false, false, 0},
        {"report with small icons", LVS_REPORT, true, true, 18},
        {"list with small icons", LVS_LIST, true, false, 18},
        {"icons", LVS_ICON, true, false, 48},
    };
    for (const Case& c : cases) {
        HWND l = report(3, c.style);
        if (c.images) {
            // The answer is the list set before, and there was none.
            EXPECT_EQ(SendMessage(l, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small)), 0) << c.name;
            SendMessage(l, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(big));
            EXPECT_EQ(SendMessage(l, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(small)) << c.name;
        }
        // The header window exists in each case, even when the style or the view hides it, so
        // visibility is what tells the cases apart.
        HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
        EXPECT_EQ(IsWindowVisible(header) != FALSE, c.headerShown) << c.name;
        RECT h{};
        GetWindowRect(header, &h);
        // Rows start below a visible header and at the very top without one; a hidden header must
        // take no space.
        EXPECT_EQ(itemRect(l, 0, LVIR_BOUNDS).top, c.headerShown ? h.bottom - h.top : 0) << c.name;
        const RECT icon = itemRect(l, 0, LVIR_ICON);
        EXPECT_EQ(icon.right - icon.left, c.iconWidth) << c.name;
        DestroyWindow(l);
    }
    // The lists stay the caller's.
    EXPECT_TRUE(ImageList_Destroy(small));
    EXPECT_TRUE(ImageList_Destroy(big));
}

TEST_F(ListView, DeletingEveryItemTellsTheParentOnce) {
    struct Case {
        const char* name;
        LRESULT answer;
        std::vector<UINT> codes;
    };
    // LVN_DELETEALLITEMS comes first, and its answer decides the rest: FALSE brings one
    // LVN_DELETEITEM for each of the two rows, TRUE none.
    const Case cases[] = {
        {"each item heard", FALSE, {LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}},
        {"the parent needs no more", TRUE, {LVN_DELETEALLITEMS}},
    };
    for (const Case& c : cases) {
        HWND l = report(2);
        // Only this one code gets the case's answer; 0 for the others keeps the usual course.
        record.react = [&](NMHDR* hdr) -> LRESULT { return hdr->code == LVN_DELETEALLITEMS ? c.answer : 0; };
        EXPECT_TRUE(SendMessage(l, LVM_DELETEALLITEMS, 0, 0));
        record.react = nullptr;
        EXPECT_EQ(record.codes(), c.codes) << c.name;
        EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 0) << c.name;
        DestroyWindow(l);
    }
}

// Each request of the bars applies to where the one before left the list:
// rows down, and a report's columns across by pixels, within the ends.
TEST_F(ListView, TheScrollBarsRequestsScrollRowsAndColumnsWithinTheEnds) {
    HWND l = report(30);
    addColumn(l, 3, "Wide", 400);
    RECT client{};
    GetClientRect(l, &client);
    const int page = static_cast<int>(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0));
    // The four columns are 600 wide together, so this is the furthest the report can scroll
    // sideways.
    const int across = 80 + 60 + 60 + 400 - client.right;  // the columns' end at the right edge
    ASSERT_GT(page, 2);
    // A line to the right is 16 pixels; with less room the step would be cut short and the case
    // would prove nothing.
    ASSERT_GT(across, 16);
    struct Case {
        const char* what;
        UINT message;
        WORD code;
        int thumb;
        int top;  // the first row shown
        int x;    // how far the columns are scrolled
    };
    // The position carries over: 0, one line to 1, one page to 1 + page, then the thumb sets 5
    // outright. A request past an end stays at that end. The second case needs 1 + page to be
    // within 30 - page, so a page of at most 14 rows. Going left by a page takes off the client
    // width, but never below 0.
    const Case cases[] = {
        {"a line down", WM_VSCROLL, SB_LINEDOWN, 0, 1, 0},
        {"a page down", WM_VSCROLL, SB_PAGEDOWN, 0, 1 + page, 0},
        {"the thumb", WM_VSCROLL, SB_THUMBTRACK, 5, 5, 0},
        {"the bottom", WM_VSCROLL, SB_BOTTOM, 0, 30 - page, 0},
        {"a line down at the bottom", WM_VSCROLL, SB_LINEDOWN, 0, 30 - page, 0},
        {"the top", WM_VSCROLL, SB_TOP, 0, 0, 0},
        {"a line right", WM_HSCROLL, SB_LINERIGHT, 0, 0, 16},
        {"the right end", WM_HSCROLL, SB_RIGHT, 0, 0, across},
        {"a line right at the end", WM_HSCROLL, SB_LINERIGHT, 0, 0, across},
        {"a page left", WM_HSCROLL, SB_PAGELEFT, 0, 0, std::max(0, across - static_cast<int>(client.right))},
        {"the thumb across", WM_HSCROLL, SB_THUMBPOSITION, 10, 0, 10},
        {"the left end", WM_HSCROLL, SB_LEFT, 0, 0, 0},
        {"the end of the scroll", WM_HSCROLL, SB_ENDSCROLL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The thumb's position travels in the high word; it is 0 for the codes that don't use it.
        SendMessage(l, c.message, MAKEWPARAM(c.code, c.thumb), 0);
        EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), c.top) << c.what;
        // Scrolling right moves the row's left edge to minus the distance scrolled, so the sign is
        // turned to compare.
        EXPECT_EQ(-itemRect(l, 0, LVIR_BOUNDS).left, c.x) << c.what;
    }
    DestroyWindow(l);
}

}  // namespace
