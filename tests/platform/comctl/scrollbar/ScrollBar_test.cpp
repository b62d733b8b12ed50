// The SCROLLBAR control: presses on its parts give the requests its parent
// moves it by, held arrows and pages repeat on the virtual clock, the thumb
// drags with SB_THUMBTRACK then one SB_THUMBPOSITION, and SetScrollInfo
// clamps what it stores.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/scrollbar/ScrollBarMessages.h"
#include "platform/window/SystemTables.h"

#include <functional>

using namespace win;

namespace {

class ScrollBar : public ctltest::ControlTest {
protected:
    static constexpr int kLength = 200;

    // A vertical bar of range 0..99 and page 10 at `pos`.
    HWND bar(int pos) {
        // The bar sits at 10, 10 in its parent, but the tests press in client coordinates, where
        // its length runs from 0 to 199.
        HWND h = make("SCROLLBAR", SBS_VERT, RECT{10, 10, 10 + thick(), 10 + kLength}, 400);
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // With this range and page the last position is 99 - 10 + 1 = 90, the end value many of
        // the tests expect.
        si.nMax = 99;
        si.nPage = 10;
        si.nPos = pos;
        SetScrollInfo(h, SB_CTL, &si, TRUE);
        scr.run();
        return h;
    }

    // One metric serves as the bar's width and as the length of its arrows, so the points pressed
    // follow the system setting instead of fixed pixels.
    static int thick() { return GetSystemMetrics(SM_CXVSCROLL); }
    // The ends of the track, inside the two arrows (client coordinates).
    static int trackTop() { return thick(); }
    static int trackBottom() { return kLength - thick(); }

    // Lists the codes in the order the parent received them, whichever bar sent them; a test
    // clears parent.scrolls first to leave out earlier requests.
    std::vector<WORD> codes() const {
        std::vector<WORD> out;
        for (const ctltest::ScrollRequest& r : parent.scrolls)
            out.push_back(r.code);
        return out;
    }
};

TEST_F(ScrollBar, PressesGiveTheirRequestsAndThePageNeverCarriesThePositionPast90) {
    const int x = thick() / 2;
    struct Case {
        const char* name;
        int start;
        int y;       // where the press lands
        DWORD held;  // ms between press and release
        std::vector<WORD> codes;
        int end;
    };
    // From 0, nine pages of 10 reach 90, where the thumb lies under the pointer. The 2000 ms hold
    // is there to show that the repeats stop by then and do not run until the release.
    const std::vector<WORD> nine(9, SB_PAGEDOWN);
    std::vector<WORD> heldPage = nine;
    heldPage.push_back(SB_ENDSCROLL);
    // A page from 85 would be 95 and ends at 90. At position 0 the up arrow still sends SB_LINEUP,
    // although the position cannot move.
    const Case cases[] = {
        {"page click below the thumb", 0, trackBottom() - 3, 0, {SB_PAGEDOWN, SB_ENDSCROLL}, 10},
        {"page click above the thumb", 50, trackTop() + 2, 0, {SB_PAGEUP, SB_ENDSCROLL}, 40},
        {"page click near the end", 85, trackBottom() - 1, 0, {SB_PAGEDOWN, SB_ENDSCROLL}, 90},
        // Held, the page repeats until the thumb reaches the pointer.
        {"page held to the end", 0, trackBottom() - 1, 2000, heldPage, 90},
        {"down arrow", 5, kLength - 2, 0, {SB_LINEDOWN, SB_ENDSCROLL}, 6},
        {"up arrow", 5, 1, 0, {SB_LINEUP, SB_ENDSCROLL}, 4},
        {"up arrow at the top", 0, 1, 0, {SB_LINEUP, SB_ENDSCROLL}, 0},
    };
    for (const Case& c : cases) {
        HWND h = bar(c.start);
        parent.scrolls.clear();
        // The script is queued here and played by scr.run(), so nothing can be checked before that
        // call.
        scr.script().move(h, POINT{x, c.y}).down().advance(c.held).up();
        scr.run();
        EXPECT_EQ(codes(), c.codes) << c.name;
        EXPECT_EQ(GetScrollPos(h, SB_CTL), c.end) << c.name;
        for (const ctltest::ScrollRequest& r : parent.scrolls)
            EXPECT_EQ(r.from, h) << c.name;
        // Each case makes its bar at the same place, so the old one has to go before the next
        // takes the presses.
        DestroyWindow(h);
    }
}

TEST_F(ScrollBar, AHeldArrowRepeatsAfter350MsThenEvery50MsOnTheVirtualClock) {
    HWND h = bar(0);
    parent.scrolls.clear();
    std::vector<std::size_t> seen;
    // Runs inside the script, so each entry is the number of requests received at that moment of
    // the virtual clock.
    auto count = [&] { seen.push_back(parent.scrolls.size()); };
    scr.script().move(h, POINT{thick() / 2, kLength - 2}).down().call(count);
    scr.script().advance(349).call(count).advance(1).call(count).advance(49).call(count).advance(1).call(count);
    scr.script().advance(100).call(count).up();
    scr.run();
    // The samples fall at 0, 349, 350, 399, 400 and 500 ms. Requests come at 0, 350, 400, 450 and
    // 500, which gives 1, 1, 2, 2, 3 and 5; the release then adds SB_ENDSCROLL as the sixth.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1, 2, 2, 3, 5}));
    ASSERT_EQ(parent.scrolls.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(parent.scrolls[static_cast<std::size_t>(i)].code, SB_LINEDOWN);
    EXPECT_EQ(parent.scrolls[1].tick - parent.scrolls[0].tick, 350u);
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(parent.scrolls[i].tick - parent.scrolls[i - 1].tick, 50u);
    EXPECT_EQ(parent.scrolls.back().code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 5);

    // Moved off the arrow, the press stops repeating.
    parent.scrolls.clear();
    // The second move leaves the arrow with the button still down. At the rate above, 1000 ms on
    // the arrow would have given 14 more requests, from 350 to 1000.
    scr.script().move(h, POINT{thick() / 2, kLength - 2}).down().move(h, POINT{thick() / 2, kLength / 2});
    scr.script().advance(1000).up();
    scr.run();
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBar, TheThumbDragsWithTrackPositionsThenOnePositionAtRelease) {
    HWND h = bar(0);
    parent.scrolls.clear();
    const int x = thick() / 2;
    const int grab = trackTop() + 3;  // on the thumb at position 0
    SCROLLINFO during;
    during.fMask = SIF_POS | SIF_TRACKPOS;
    scr.script().move(h, POINT{x, grab}).down().move(h, POINT{x, grab + 40}).move(h, POINT{x, grab + 80});
    // Reads the bar in mid-drag, after the move by 80 and before the one past the end. The
    // structure is captured by reference and filled while scr.run() plays the script.
    scr.script().call([&] { GetScrollInfo(h, SB_CTL, &during); }).move(h, POINT{x, grab + 1000}).up();
    scr.run();

    ASSERT_GE(parent.scrolls.size(), 5u);
    // Starting last at -1 lets a first track position of 0 pass, while every later one must be
    // greater than the one before.
    int last = -1, tracks = 0, positions = 0;
    for (const ctltest::ScrollRequest& r : parent.scrolls) {
        if (r.code == SB_THUMBTRACK) {
            EXPECT_GT(r.pos, last) << "each move goes further";
            EXPECT_EQ(positions, 0) << "tracking comes before the release";
            last = r.pos;
            ++tracks;
        } else if (r.code == SB_THUMBPOSITION) {
            EXPECT_EQ(r.pos, last);
            ++positions;
        }
    }
    EXPECT_EQ(tracks, 3);
    EXPECT_EQ(positions, 1);
    EXPECT_EQ(last, 90) << "dragged past the end, the thumb stops at the last page";
    EXPECT_EQ(parent.scrolls.back().code, SB_ENDSCROLL);
    EXPECT_GT(during.nTrackPos, 0);
    // The two agree because the parent stores each tracked position in the bar; a parent that
    // ignored SB_THUMBTRACK would leave nPos at 0 during the drag.
    EXPECT_EQ(during.nTrackPos, during.nPos) << "the parent followed the drag";
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 90);
}

TEST_F(ScrollBar, SetScrollInfoClampsTheRangePageAndPosition) {
    struct Case {
        const char* name;
        int min, max;
        UINT page;
        int pos;
        int wantMax;
        UINT wantPage;
        int wantPos;
    };
    // With a page the last position is max - page + 1, so 95 becomes 90. A minimum of 50 over a
    // maximum of 10 raises the maximum to 50. A page of 25 in 0..9 is cut to the 10 values there
    // are, which leaves 0 as the one position.
    const Case cases[] = {
        {"in range", 0, 99, 10, 50, 99, 10, 50},
        {"position past the last page", 0, 99, 10, 95, 99, 10, 90},
        {"position below the minimum", 10, 20, 0, -5, 20, 0, 10},
        {"minimum above the maximum", 50, 10, 0, 30, 50, 0, 50},
        {"page larger than the range", 0, 9, 25, 4, 9, 10, 0},
        {"no page", 0, 99, 0, 99, 99, 0, 99},
    };
    HWND h = bar(0);
    // One bar serves all the cases, since each sets range, page and position together and leaves
    // nothing over from the case before.
    for (const Case& c : cases) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = c.min;
        si.nMax = c.max;
        si.nPage = c.page;
        si.nPos = c.pos;
        // The value returned is the position after clamping, not the one asked for.
        EXPECT_EQ(SetScrollInfo(h, SB_CTL, &si, FALSE), c.wantPos) << c.name;
        SCROLLINFO got;
        got.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(h, SB_CTL, &got));
        EXPECT_EQ(got.nMin, c.min) << c.name;
        EXPECT_EQ(got.nMax, c.wantMax) << c.name;
        EXPECT_EQ(got.nPage, c.wantPage) << c.name;
        EXPECT_EQ(got.nPos, c.wantPos) << c.name;
    }
    // The older calls read and write the same values.
    EXPECT_TRUE(SetScrollRange(h, SB_CTL, 0, 99, FALSE));
    // Answers the position before the change: the last case left 99, and the new range of 0..99
    // with no page keeps it.
    EXPECT_EQ(SetScrollPos(h, SB_CTL, 40, FALSE), 99);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 40);
}

TEST_F(ScrollBar, DisabledArrowsSendNothingAndTheParentChoosesTheTrack) {
    HWND h = bar(50);
    EXPECT_TRUE(EnableScrollBar(h, SB_CTL, ESB_DISABLE_DOWN));
    parent.scrolls.clear();
    scr.script().click(h, POINT{thick() / 2, kLength - 2}).click(h, POINT{thick() / 2, 1});
    scr.run();
    // A disabled arrow gives no SB_ENDSCROLL either; the pair seen here comes from the up arrow
    // alone.
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
    InvalidateRect(h, nullptr, TRUE);
    // Invalidating does not paint at once, so clearing here leaves just the colour request of the
    // paint that scr.run() brings.
    parent.colorRequests.clear();
    scr.run();
    EXPECT_EQ(parent.colorRequests, (std::vector<UINT>{WM_CTLCOLORSCROLLBAR}));
}

TEST_F(ScrollBar, AParentThatDestroysTheBarWhileItTracksEndsTheTrackingSafely) {
    struct Case {
        const char* name;
        int y;  // the press: an arrow, a page, the thumb
        WORD destroyOn;
    };
    const Case cases[] = {
        {"arrow", kLength - 2, SB_LINEDOWN},
        {"page held", 150, SB_PAGEDOWN},
        {"thumb", 20, SB_THUMBTRACK},
    };
    for (const Case& c : cases) {
        HWND h = bar(0);
        parent.scrolls.clear();
        // IsWindow keeps a later matching request from destroying the bar again. The hook refers
        // to locals of this iteration, so it is cleared before the iteration ends.
        parent.hook = [&](UINT m, WPARAM w, LPARAM) {
            if (m == WM_VSCROLL && LOWORD(w) == c.destroyOn && IsWindow(h))
                DestroyWindow(h);
        };
        scr.script().move(h, POINT{thick() / 2, c.y}).down().advance(400);
        // moveTo takes no window, as the bar may be gone by now; the 10s are the bar's place in
        // its parent. For the thumb case this move of 50 is what brings the first SB_THUMBTRACK.
        scr.script().moveTo(POINT{10 + thick() / 2, 10 + c.y + 50}).advance(100).up();
        scr.run();
        EXPECT_FALSE(IsWindow(h)) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        ASSERT_FALSE(parent.scrolls.empty()) << c.name;
        EXPECT_EQ(parent.scrolls.back().code, SB_ENDSCROLL) << c.name << ": the press still ends";
        parent.hook = nullptr;
    }
}

TEST_F(ScrollBar, AHorizontalBarSendsWmHScrollAndDragsAcross) {
    HWND h = make("SCROLLBAR", SBS_HORZ, RECT{10, 10, 10 + kLength, 10 + thick()}, 401);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 99;
    si.nPage = 10;
    SetScrollInfo(h, SB_CTL, &si, TRUE);
    scr.run();
    parent.scrolls.clear();
    const int y = thick() / 2;
    // From 0, the arrow adds 1 and the page 10, which gives the 11 checked below.
    scr.script().click(h, POINT{kLength - 2, y}).click(h, POINT{trackBottom() - 2, y});
    scr.run();
    ASSERT_EQ(GetScrollPos(h, SB_CTL), 11);
    ScrollBarState now;
    now.max = 99;
    now.page = 10;
    now.pos = 11;
    // Works out where the thumb lies at position 11, so the press can land on its middle whatever
    // the bar's thickness.
    const ThumbSpan thumb = thumbSpan(now, RECT{0, 0, kLength, thick()}, false);
    scr.script().move(h, POINT{(thumb.start + thumb.end) / 2, y}).down().move(h, POINT{kLength + 40, y}).up();
    scr.run();
    std::vector<WORD> got = codes();
    // Two clicks give four codes, and the drag adds at least one track, the final position and
    // SB_ENDSCROLL.
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(std::vector<WORD>(got.begin(), got.begin() + 4),
              (std::vector<WORD>{SB_LINERIGHT, SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL}));
    EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
    // The codes for right and down share their values, so the message is what tells the two
    // directions apart.
    for (const ctltest::ScrollRequest& r : parent.scrolls)
        EXPECT_EQ(r.message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 90);
}

}  // namespace
