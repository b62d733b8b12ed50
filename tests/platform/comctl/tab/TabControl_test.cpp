// The tab control: what each user action tells the parent (a refused
// TCN_SELCHANGING keeps the tab), the tab rectangles TCM_GETITEMRECT,
// TCM_HITTEST and TCM_ADJUSTRECT agree on, and multi-line rows rotating the
// selected row next to the display area.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/tab/TabMessages.h"

#include <functional>

using namespace win;

namespace {

// Builds tab controls in a test window, drives them with messages and scripted input, and compares
// the parent's record, the selection and the item rectangles with what is expected. Scripted steps
// are queued first and played by scr.run(), so checks on their outcome come after that call. Click
// points are taken from rectangles the control itself reports, which keeps the tests free of
// font-dependent coordinates. The notification record and the answer hook belong to the shared
// parent, so a test that loops over cases has to reset both.
class Tabs : public ctltest::ControlTest {
protected:
    // The labels come by value because pszText needs writable characters. Item i carries 100 + i
    // as its data, so "b" at index 1 carries 101, which the insert and delete test reads back.
    HWND tabs(DWORD style, std::vector<std::string> labels, int width = 300) {
        HWND h = make(WC_TABCONTROL, WS_TABSTOP | style, RECT{10, 10, 10 + width, 210}, 500);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            TCITEM item;
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = labels[i].data();
            item.lParam = static_cast<LPARAM>(100 + i);
            EXPECT_EQ(SendMessage(h, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item)), static_cast<LRESULT>(i));
        }
        scr.run();
        return h;
    }

    static RECT itemRect(HWND h, int index) {
        RECT r{};
        EXPECT_TRUE(SendMessage(h, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    static POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(Tabs, UserActionsNotifyInOrderAndARefusalKeepsTheTab) {
    // The selection is set to start before the user action. heard lists the notification codes in
    // order of arrival, and end is the selection left afterwards.
    struct Case {
        const char* name;
        int start;
        bool refuse;
        std::function<void(uitest::Script&, HWND)> act;
        std::vector<UINT> heard;
        int end;
    };
    // An accepted change is asked about first and reported second. A refused one ends after the
    // question, so TCN_SELCHANGE must be absent.
    const std::vector<UINT> change{TCN_SELCHANGING, TCN_SELCHANGE};
    const std::vector<UINT> asked{TCN_SELCHANGING};
    // The tab's rectangle is measured when the action runs, since the window does not exist yet
    // when the table is built. The index is captured by value because the inner lambda outlives
    // this call.
    auto clickTab = [](int index) {
        return [index](uitest::Script& s, HWND h) { s.click(h, centre(itemRect(h, index))); };
    };
    // Focus is set as a script step so that it comes before the keys in the same queue. The
    // modifiers go down before the keys and up after them, which makes Tab arrive as Ctrl+Tab or
    // Ctrl+Shift+Tab.
    auto keys = [](std::vector<int> vks, bool ctrl, bool shift = false) {
        return [=](uitest::Script& s, HWND h) {
            s.call([h] { SetFocus(h); });
            if (ctrl)
                s.keyDown(VK_CONTROL);
            if (shift)
                s.keyDown(VK_SHIFT);
            for (int vk : vks)
                s.key(vk);
            if (shift)
                s.keyUp(VK_SHIFT);
            if (ctrl)
                s.keyUp(VK_CONTROL);
        };
    };
    // With three tabs, Ctrl+Tab from index 2 wraps to 0 and Ctrl+Shift+Tab from 0 wraps to 2,
    // while the left arrow at 0 does not wrap and sends nothing.
    const std::vector<Case> cases = {
        {"click another tab", 0, false, clickTab(2), change, 2},
        {"click refused", 0, true, clickTab(2), asked, 0},
        {"click the selected tab", 1, false, clickTab(1), {}, 1},
        {"right arrow", 0, false, keys({VK_RIGHT}, false), change, 1},
        {"left at the first stays", 0, false, keys({VK_LEFT}, false), {}, 0},
        {"ctrl+tab wraps", 2, false, keys({VK_TAB}, true), change, 0},
        {"ctrl+shift+tab wraps back", 0, false, keys({VK_TAB}, true, true), change, 2},
        {"TCM_SETCURSEL is silent",
         0,
         false,
         [](uitest::Script&, HWND h) { EXPECT_EQ(SendMessage(h, TCM_SETCURSEL, 2, 0), 0); },
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = tabs(0, {"One", "Two", "Three"});
        SendMessage(h, TCM_SETCURSEL, c.start, 0);
        // Cleared after the set-up so that creating the control and choosing the start tab cannot
        // add to the codes compared below.
        parent.notifications.clear();
        const bool refuse = c.refuse;
        // A nonzero answer to TCN_SELCHANGING refuses the change; other codes get 0.
        parent.answerNotify = [refuse](const NMHDR& n) { return refuse && n.code == TCN_SELCHANGING ? 1 : 0; };
        c.act(scr.script(), h);
        scr.run();
        EXPECT_EQ(parent.notifications, c.heard);
        EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), c.end);
        // Dropped before the next case, whose set-up would otherwise still be answered by this
        // case's handler.
        parent.answerNotify = nullptr;
        DestroyWindow(h);
    }
}

TEST_F(Tabs, RectanglesHitTestsAndTheDisplayAreaAgree) {
    HWND h = tabs(0, {"First", "A much longer label"});
    const RECT a = itemRect(h, 0);
    const RECT b = itemRect(h, 1);
    EXPECT_GT(a.bottom - a.top, 0);
    EXPECT_EQ(a.top, b.top);
    EXPECT_LE(a.right, b.left);
    EXPECT_GT(b.right - b.left, a.right - a.left);  // wider label, wider tab
    for (int i = 0; i < 2; ++i) {
        TCHITTESTINFO hit;
        hit.pt = centre(itemRect(h, i));
        EXPECT_EQ(SendMessage(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), i);
        // TCHT_ONITEM combines the icon and label bits, so this also proves that the icon bit is
        // clear at the centre of a tab with text alone.
        EXPECT_EQ(hit.flags & TCHT_ONITEM, TCHT_ONITEMLABEL);
    }
    TCHITTESTINFO miss;
    miss.pt = POINT{150, 150};
    EXPECT_EQ(SendMessage(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&miss)), -1);
    EXPECT_EQ(miss.flags, TCHT_NOWHERE);

    // The display area starts under the tabs and maps back to the window.
    RECT window;
    GetClientRect(h, &window);
    RECT display = window;
    SendMessage(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GE(display.top, a.bottom);
    EXPECT_GT(display.left, window.left);
    EXPECT_LT(display.bottom, window.bottom);
    // The reverse mapping starts from the rectangle just computed, so the two directions must
    // cancel out exactly on all four sides.
    SendMessage(h, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(display.top, window.top);
    EXPECT_EQ(display.left, window.left);
    EXPECT_EQ(display.right, window.right);
    EXPECT_EQ(display.bottom, window.bottom);

    // Fixed widths and a set height apply to every tab.
    SetWindowLongPtr(h, GWL_STYLE, GetWindowLongPtr(h, GWL_STYLE) | TCS_FIXEDWIDTH);
    // The low word is the width and the high word the height.
    SendMessage(h, TCM_SETITEMSIZE, 0, MAKELPARAM(70, 24));
    EXPECT_EQ(itemRect(h, 0).right - itemRect(h, 0).left, 70);
    EXPECT_EQ(itemRect(h, 1).right - itemRect(h, 1).left, 70);
    EXPECT_EQ(itemRect(h, 1).bottom - itemRect(h, 1).top, 24);

    // Out-of-range indexes are refused.
    RECT r;
    // Two tabs give the valid indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(SendMessage(h, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(SendMessage(h, TCM_SETCURSEL, 5, 0), -1);
    EXPECT_FALSE(SendMessage(h, TCM_DELETEITEM, 7, 0));
}

TEST_F(Tabs, ItemsKeepTheirDataAndTheSelectionFollowsInsertsAndDeletes) {
    HWND h = tabs(0, {"a", "b", "c"});
    SendMessage(h, TCM_SETCURSEL, 1, 0);
    TCITEM item;
    item.mask = TCIF_TEXT;
    std::string z = "z";
    item.pszText = z.data();
    // Inserting before the selection shifts it: "b" moves from index 1 to 2 and stays selected.
    EXPECT_EQ(SendMessage(h, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 2);  // still "b"
    char buf[2];
    TCITEM out;
    out.mask = TCIF_TEXT | TCIF_PARAM;
    out.pszText = buf;
    out.cchTextMax = 2;
    // A failed read must stop the test here, because buf has no contents until the control fills
    // it with one character and the terminator.
    ASSERT_TRUE(SendMessage(h, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&out)));
    EXPECT_STREQ(buf, "b");
    EXPECT_EQ(out.lParam, 101);
    // Removing "z" in front of the selection moves it back from 2 to 1. Removing index 1 next
    // deletes "b" itself and leaves no selection.
    EXPECT_TRUE(SendMessage(h, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(SendMessage(h, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), -1);  // the owner picks the next
    EXPECT_EQ(SendMessage(h, TCM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(Tabs, MultiLineRowsPutTheSelectedRowNextToTheDisplayArea) {
    // The narrow width of 160 forces seven labels onto several rows; with a single row the
    // comparisons of tops below would mean nothing.
    HWND h = tabs(TCS_MULTILINE, {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"}, 160);
    const int rows = static_cast<int>(SendMessage(h, TCM_GETROWCOUNT, 0, 0));
    ASSERT_GE(rows, 2);
    SendMessage(h, TCM_SETCURSEL, 0, 0);
    const int firstTop = itemRect(h, 0).top;
    const int lastTop = itemRect(h, 6).top;
    EXPECT_GT(firstTop, lastTop);  // row 0 sits lowest, against the display area
    // The click point is measured while the last tab is still in an upper row. The click then
    // swaps the rows, so later checks read the rectangles again.
    scr.script().click(h, centre(itemRect(h, 6)));
    scr.run();
    EXPECT_EQ(SendMessage(h, TCM_GETCURSEL, 0, 0), 6);
    EXPECT_EQ(itemRect(h, 6).top, firstTop);  // its row rotated down
    EXPECT_LT(itemRect(h, 0).top, firstTop);
}

}  // namespace
