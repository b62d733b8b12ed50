// The header control: hit tests on dividers and items, the notification
// order of a divider drag (refused, full drag, cancelled), clicks, and the
// order array.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/header/HeaderMessages.h"

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// One notification reduced to plain values. The record it comes from is read while the parent
// handles it, so the tests keep copies and not pointers.
struct HeaderNote {
    UINT code;
    int item;
    int width;  // pitem->cxy when the record carries a width, else -1
};

// Records what a three-item header tells its parent and lets a test answer back. Notifications
// pass through answerNotify into notes, and answers decides the reply. Tests then compare the
// sequence from codes() with the widths the header ends up with.
class Header : public ctltest::ControlTest {
protected:
    Header() {
        parent.answerNotify = [this](const NMHDR& hdr) -> LRESULT {
            // A header notification starts with its NMHDR, so the reference can be widened to the
            // full record. Its pitem may be null, which is why it is tested before the mask.
            const auto& nm = reinterpret_cast<const NMHEADER&>(hdr);
            notes.push_back(
                HeaderNote{hdr.code, nm.iItem, nm.pitem && (nm.pitem->mask & HDI_WIDTH) ? nm.pitem->cxy : -1});
            // With no answers set the reply is 0, which lets the header go ahead.
            return answers ? answers(hdr.code) : 0;
        };
    }

    // The widths put the dividers at x = 100, 160 and 240, the positions that the tests aim at.
    HWND header(DWORD style) {
        HWND h = make(WC_HEADER, style, RECT{0, 0, 300, 24}, 80);
        const int widths[] = {100, 60, 80};
        const char* names[] = {"Name", "Size", "Kind"};
        for (int i = 0; i < 3; ++i) {
            HDITEM item;
            item.mask = HDI_WIDTH | HDI_TEXT;
            item.cxy = widths[i];
            item.pszText = const_cast<char*>(names[i]);
            SendMessage(h, HDM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        // Forgets whatever creating and filling the header reported, so tests see just their own
        // notifications.
        notes.clear();
        return h;
    }
    // Gives -1 when the header has no such item.
    static int width(HWND h, int index) {
        HDITEM item;
        item.mask = HDI_WIDTH;
        return SendMessage(h, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ? item.cxy : -1;
    }
    std::vector<UINT> codes() const {
        std::vector<UINT> out;
        for (const HeaderNote& n : notes)
            out.push_back(n.code);
        return out;
    }

    std::vector<HeaderNote> notes;
    std::function<LRESULT(UINT)> answers;
};

TEST_F(Header, HitTestsFindDividersAndItems) {
    HWND h = header(HDS_BUTTONS);
    struct Case {
        POINT pt;
        UINT flags;
        int item;
    };
    // A divider can be grabbed a little to either side: 99 and 102 both hit the one at 100. The
    // items end at 240, so 270 is nowhere, and y = 30 is below the 24-pixel header.
    const Case cases[] = {
        {{50, 10}, HHT_ONHEADER, 0},  {{99, 10}, HHT_ONDIVIDER, 0},  {{102, 10}, HHT_ONDIVIDER, 0},
        {{130, 10}, HHT_ONHEADER, 1}, {{160, 10}, HHT_ONDIVIDER, 1}, {{270, 10}, HHT_NOWHERE, -1},
        {{50, 30}, HHT_BELOW, -1},    {{-4, 10}, HHT_TOLEFT, -1},
    };
    for (const Case& c : cases) {
        HDHITTESTINFO hi;
        hi.pt = c.pt;
        EXPECT_EQ(SendMessage(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.item) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(hi.flags, c.flags) << c.pt.x << "," << c.pt.y;
    }
    DestroyWindow(h);
}

TEST_F(Header, DraggingADividerNotifiesInOrder) {
    struct Case {
        const char* name;
        DWORD style;
        UINT refuse;  // the code the parent answers non-zero
        bool escape;
        std::vector<UINT> codes;
        int finalWidth;
        int item = 0;  // whose divider is dragged
    };
    const Case cases[] = {
        {"a drag",
         0,
         0,
         false,
         {HDN_BEGINTRACK, HDN_TRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED},
         140},
        {"a drag of a divider right of the first",
         0,
         0,
         false,
         {HDN_BEGINTRACK, HDN_TRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED},
         100,
         1},
        {"a full drag changes as it goes",
         HDS_FULLDRAG,
         0,
         false,
         {HDN_BEGINTRACK, HDN_TRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED, HDN_TRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED,
          HDN_ENDTRACK},
         140},
        {"a refused start", 0, HDN_BEGINTRACK, false, {HDN_BEGINTRACK}, 100},
        {"a refused change",
         0,
         HDN_ITEMCHANGING,
         false,
         {HDN_BEGINTRACK, HDN_TRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING},
         100},
        {"Escape cancels",
         HDS_FULLDRAG,
         0,
         true,
         {HDN_BEGINTRACK, HDN_TRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED, HDN_TRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED,
          HDN_ENDTRACK},
         100},
    };
    for (const Case& c : cases) {
        HWND h = header(c.style);
        // The refusal code 0 in a case stands for refusing nothing. The lambda refers to the
        // loop's case, so it is removed again before the next round.
        answers = [&](UINT code) -> LRESULT { return code == c.refuse ? 1 : 0; };
        uitest::Script& s = scr.script();
        const int from = c.item == 0 ? 100 : 160;
        // Two steps of 20 take item 0 from 100 to 140 and item 1 from 60 to 100. Without full drag
        // the width changes once, after HDN_ENDTRACK; with it, each step changes the width
        // straight away.
        s.move(h, POINT{from, 10}).down().move(h, POINT{from + 20, 10}).move(h, POINT{from + 40, 10});
        // Escape comes before the button is released. The width returns to 100 with no further
        // change notifications, and the later release adds none either.
        if (c.escape)
            s.call([h] { SendMessage(h, WM_KEYDOWN, VK_ESCAPE, 0); });
        s.up();
        scr.run();
        EXPECT_EQ(codes(), c.codes) << c.name;
        EXPECT_EQ(width(h, c.item), c.finalWidth) << c.name;
        answers = nullptr;
        DestroyWindow(h);
    }
}

TEST_F(Header, ClicksAndDoubleClicks) {
    struct Case {
        const char* name;
        DWORD style;
        POINT at;
        bool twice;
        std::vector<UINT> codes;
        int item;
    };
    // The first click of a double click is reported as usual. On a divider that means a track
    // which begins and ends without an HDN_TRACK, as the mouse never moved. The -2 is not
    // compared, because that case expects no notes.
    const Case cases[] = {
        {"a click on a button item", HDS_BUTTONS, {130, 10}, false, {HDN_ITEMCLICK}, 1},
        {"no buttons, no click", 0, {130, 10}, false, {}, -2},
        {"a double click on an item", HDS_BUTTONS, {130, 10}, true, {HDN_ITEMCLICK, HDN_ITEMDBLCLICK}, 1},
        {"a double click on a divider",
         HDS_BUTTONS,
         {160, 10},
         true,
         {HDN_BEGINTRACK, HDN_ENDTRACK, HDN_DIVIDERDBLCLICK},
         1},
    };
    for (const Case& c : cases) {
        HWND h = header(c.style);
        scr.script().click(h, c.at);
        if (c.twice)
            scr.script().click(h, c.at);
        scr.run();
        EXPECT_EQ(codes(), c.codes) << c.name;
        if (!notes.empty())
            EXPECT_EQ(notes.back().item, c.item) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(Header, TheOrderArrayPlacesItems) {
    HWND h = header(0);
    // The array lists item indexes from left to right. Item 2, 80 wide, comes first, so item 0
    // starts at x = 80.
    const int order[] = {2, 0, 1};
    ASSERT_TRUE(SendMessage(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    RECT r{};
    SendMessage(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(SendMessage(h, HDM_ORDERTOINDEX, 0, 0), 2);
    // An order must name each item once; this one repeats 0 and leaves out 2. The next call fails
    // on its count, 2 for three items. The earlier order survives both.
    const int twice[] = {0, 0, 1};
    EXPECT_FALSE(SendMessage(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(twice)));
    EXPECT_FALSE(SendMessage(h, HDM_SETORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    int back[3] = {};
    ASSERT_TRUE(SendMessage(h, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
    EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>(order, order + 3));
    ASSERT_TRUE(SendMessage(h, HDM_DELETEITEM, 0, 0));
    ASSERT_TRUE(SendMessage(h, HDM_GETORDERARRAY, 2, reinterpret_cast<LPARAM>(back)));
    // Removing item 0 from 2, 0, 1 leaves 2, 1, and the items above it move down one index, which
    // gives 1, 0.
    EXPECT_EQ(std::vector<int>(back, back + 2), (std::vector<int>{1, 0}));
    // Two items are left, so index 2 is past the end.
    EXPECT_FALSE(SendMessage(h, HDM_DELETEITEM, 2, 0));
    DestroyWindow(h);
}

}  // namespace
