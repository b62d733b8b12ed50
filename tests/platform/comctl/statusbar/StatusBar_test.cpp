// The status-bar control: part rectangles for several SB_SETPARTS inputs
// (refused ones keep the parts), the grip's room, texts with their kinds,
// owner-drawn parts through WM_DRAWITEM, simple mode, and the bar placing
// itself at the parent's bottom on WM_SIZE.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/window/SystemTables.h"

#include <string>
#include <vector>

using namespace win;

namespace {

class StatusBars : public ctltest::ControlTest {
protected:
    // The 10 by 10 rectangle is a placeholder: the bar takes its width and place from the parent,
    // and the tests rely on it being wider than 200.
    HWND bar(DWORD style = 0) {
        HWND h = make(STATUSCLASSNAME, style, RECT{0, 0, 10, 10}, 700);
        scr.run();
        return h;
    }
    static std::vector<RECT> rects(HWND h) {
        std::vector<RECT> out;
        // With no room offered, SB_GETPARTS just answers the number of parts.
        const int n = static_cast<int>(SendMessage(h, SB_GETPARTS, 0, 0));
        for (int i = 0; i < n; ++i) {
            RECT r{};
            EXPECT_TRUE(SendMessage(h, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
            out.push_back(r);
        }
        return out;
    }
    // Taken by value because the message wants a pointer to ints that are not const; the copy
    // lives until SendMessage returns.
    static LRESULT setParts(HWND h, std::vector<int> edges) {
        return SendMessage(h, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    }
};

TEST_F(StatusBars, PartRectanglesFollowTheRightEdgesAndTheGrip) {
    struct Case {
        const char* name;
        bool grip;
        std::vector<int> edges;
        std::vector<std::pair<int, int>> spans;  // left, right; -1 right: the end
    };
    // A part starts 2 pixels after the edge before it, so an edge at 100 puts the next left side
    // at 102. A right side of -1 stands for the end worked out in the loop.
    const std::vector<Case> cases = {
        {"three with the last to the end", false, {100, 200, -1}, {{0, 100}, {102, 200}, {202, -1}}},
        {"the last to the end, less the grip", true, {100, 200, -1}, {{0, 100}, {102, 200}, {202, -1}}},
        {"one part", false, {-1}, {{0, -1}}},
        {"edges past the bar are cut at its end", true, {150, 1000}, {{0, 150}, {152, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LONG_PTR frameStyle = GetWindowLongPtr(frame, GWL_STYLE);
        // The parent's sizing border is switched together with the grip style, and the old style
        // is put back after each case so that the next starts from the same frame.
        SetWindowLongPtr(frame, GWL_STYLE, c.grip ? (frameStyle | WS_THICKFRAME) : (frameStyle & ~WS_THICKFRAME));
        HWND h = bar(c.grip ? SBARS_SIZEGRIP : 0);
        ASSERT_TRUE(setParts(h, c.edges));
        RECT client;
        GetClientRect(h, &client);
        const int end = client.right - (c.grip ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        const std::vector<RECT> got = rects(h);
        ASSERT_EQ(got.size(), c.spans.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].left, c.spans[i].first) << i;
            EXPECT_EQ(got[i].right, c.spans[i].second < 0 ? end : c.spans[i].second) << i;
            EXPECT_EQ(got[i].top, 2);
            EXPECT_EQ(got[i].bottom, client.bottom - 2);
        }
        // The buffer has two entries more than there are parts, so the answer must be the number
        // of parts and not the room offered. The edges come back as they were set: 1000 stays
        // 1000, although the part's rectangle is cut at the bar's end.
        std::vector<int> back(c.edges.size() + 2, 7);
        EXPECT_EQ(SendMessage(h, SB_GETPARTS, back.size(), reinterpret_cast<LPARAM>(back.data())),
                  static_cast<LRESULT>(c.edges.size()));
        back.resize(c.edges.size());
        EXPECT_EQ(back, c.edges);
        DestroyWindow(h);
        SetWindowLongPtr(frame, GWL_STYLE, frameStyle);
    }
}

TEST_F(StatusBars, BadPartListsAreRefusedAndThePartsStay) {
    HWND h = bar();
    ASSERT_TRUE(setParts(h, {50, 120, -1}));
    const std::vector<std::vector<int>> bad = {
        {},              // no part
        {100, 50, -1},   // an edge going back
        {100, -1, 200},  // "to the end" before the last
        {-5, 10},        // a negative edge other than -1
        std::vector<int>(257, -1),
    };
    // The list of 257 times -1 also breaks the rule on -1 before the last. This one rises from 0
    // to 256, so its length is all there is to refuse.
    std::vector<int> many(257);
    for (int i = 0; i < 257; ++i)
        many[static_cast<std::size_t>(i)] = i;
    for (const auto& edges : bad)
        EXPECT_FALSE(setParts(h, edges));
    EXPECT_FALSE(setParts(h, many));
    EXPECT_FALSE(SendMessage(h, SB_SETPARTS, 2, 0));
    EXPECT_EQ(SendMessage(h, SB_GETPARTS, 0, 0), 3);
    RECT r;
    // The parts kept are 0 to 2, so 3 is the first index past them.
    EXPECT_FALSE(SendMessage(h, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&r)));
    EXPECT_FALSE(SendMessage(h, SB_SETTEXT, 3, reinterpret_cast<LPARAM>("x")));
}

TEST_F(StatusBars, TextsKindsOwnerDrawingAndSimpleMode) {
    HWND h = bar();
    ASSERT_TRUE(setParts(h, {100, 200, -1}));
    // The part's index and the drawing kind share wParam. The tab is kept as a character, which
    // makes the length 3 + 1 + 3 = 7.
    ASSERT_TRUE(SendMessage(h, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("CAP\tNUM")));
    const auto len = static_cast<std::uintptr_t>(SendMessage(h, SB_GETTEXTLENGTH, 1, 0));
    EXPECT_EQ(LOWORD(len), 7);
    EXPECT_EQ(HIWORD(len), SBT_POPOUT);
    // SB_GETTEXT passes no buffer size, so this must hold the longest text set here with its
    // terminator.
    char buf[16];
    SendMessage(h, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "CAP\tNUM");

    parent.drawn.clear();
    // For an owner-drawn part lParam is a value for the parent and not a string, so 0x1234 is
    // stored as it is and SB_GETTEXT gives it back as its result.
    ASSERT_TRUE(SendMessage(h, SB_SETTEXT, 2 | SBT_OWNERDRAW, 0x1234));
    EXPECT_EQ(SendMessage(h, SB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 0x1234);
    // Paints at once, so the draw request is in the record before it is checked.
    UpdateWindow(h);
    ASSERT_EQ(parent.drawn.size(), 1u);
    EXPECT_EQ(parent.drawn[0].itemID, 2u);
    RECT part;
    SendMessage(h, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part));
    EXPECT_GE(parent.drawn[0].rect.left, part.left);
    EXPECT_LE(parent.drawn[0].rect.right, part.right);

    // The simple text has its own index and leaves the parts' texts alone, which is why part 1
    // still reads "CAP\tNUM" after simple mode ends.
    SendMessage(h, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Ready"));
    SendMessage(h, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessage(h, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(SendMessage(h, SB_GETPARTS, 0, 0), 1);
    SendMessage(h, SB_GETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Ready");
    parent.drawn.clear();
    UpdateWindow(h);
    EXPECT_TRUE(parent.drawn.empty()) << "the owner-drawn part is not shown in simple mode";
    SendMessage(h, SB_SIMPLE, FALSE, 0);
    EXPECT_EQ(SendMessage(h, SB_GETPARTS, 0, 0), 3);
    SendMessage(h, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "CAP\tNUM");
}

TEST_F(StatusBars, TheBarSitsAtTheParentsBottomAndFollowsItsSize) {
    HWND h = bar();
    // The new minimum height is checked after the WM_SIZE below, which makes the bar work out its
    // size again.
    SendMessage(h, SB_SETMINHEIGHT, 30, 0);
    SetWindowPos(frame, nullptr, 0, 0, 500, 320, SWP_NOMOVE | SWP_NOZORDER);
    SendMessage(h, WM_SIZE, 0, 0);  // as the parent's WM_SIZE handler forwards it
    RECT pc, r;
    GetClientRect(frame, &pc);
    GetWindowRect(h, &r);
    // GetWindowRect answers in screen coordinates; mapping both corners as two points brings them
    // into the frame's client area, where pc is measured.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, pc.right);
    EXPECT_EQ(r.bottom, pc.bottom);
    // The minimum height leaves out the borders: 30 plus 2 above and 2 below makes 34.
    EXPECT_EQ(r.bottom - r.top, 30 + 2 * 2);
    int borders[3] = {};
    ASSERT_TRUE(SendMessage(h, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
    EXPECT_EQ(borders[1], 2);
}

}  // namespace
