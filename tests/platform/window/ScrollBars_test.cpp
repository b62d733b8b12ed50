// The bars of WS_VSCROLL and WS_HSCROLL windows: their hit codes, the
// requests a press sends the window itself, showing and hiding with the
// range, and the drawn thumb.
#include "TestWindows.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"

using namespace win;

namespace {

// One scroll message as the window received it: code is the low word of wParam, from is lParam.
struct Heard {
    UINT message;
    WORD code;
    LPARAM from;
};

// Fixture with one 300 by 200 popup that has a border and both bars. Its handler notes each scroll
// request in heard and plays the application's part by moving the position on a page down. Tests
// drive the bars through scr or SetScrollInfo and then look at heard, the style bits or the
// screen.
class ScrollBars : public wt::WindowTest {
protected:
    ScrollBars() {
        wt::handler() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            // While CreateWindowEx is still running win is null, so the messages of creation fall
            // through to DefWindowProc, like those of other windows and other kinds.
            if (h != win || (m != WM_VSCROLL && m != WM_HSCROLL))
                return std::nullopt;
            heard.push_back(Heard{m, LOWORD(w), l});
            const int bar = m == WM_VSCROLL ? SB_VERT : SB_HORZ;
            if (LOWORD(w) == SB_PAGEDOWN) {
                SCROLLINFO si;
                si.fMask = SIF_ALL;
                GetScrollInfo(h, bar, &si);
                // A bar only asks; the window has to set the new position itself. From 0 with a
                // page of 10 this gives 10, which the press test expects.
                SetScrollPos(h, bar, si.nPos + static_cast<int>(si.nPage), TRUE);
            }
            return 0;
        };
        win = wt::make("Plain", "bars", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                       RECT{100, 100, 400, 300});
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        // With a page of 10 the last position the thumb can reach is 99 - 10 + 1 = 90, so both
        // bars have room to scroll and stay shown.
        si.nMax = 99;
        si.nPage = 10;
        SetScrollInfo(win, SB_VERT, &si, TRUE);
        SetScrollInfo(win, SB_HORZ, &si, TRUE);
        scr.run();
    }

    HWND win = nullptr;
    std::vector<Heard> heard;
};

TEST_F(ScrollBars, TheFrameAnswersItsBarsHitCodesAndAPressScrollsTheWindow) {
    RECT wr, client;
    GetWindowRect(win, &wr);
    GetClientRect(win, &client);
    POINT origin{0, 0};
    ClientToScreen(win, &origin);
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    // The 2 is the one-pixel WS_BORDER on either side; the bar's width comes off the client area
    // as well.
    EXPECT_EQ(client.right, wr.right - wr.left - 2 - cx);
    EXPECT_EQ(client.bottom, wr.bottom - wr.top - 2 - cy);
    struct Case {
        const char* name;
        POINT screen;
        LRESULT hit;
    };
    // Client coordinates end at client.right and client.bottom, so adding half a bar's thickness
    // lands in the middle of a bar. The size box is the corner that lies past both edges.
    const Case cases[] = {
        {"vertical bar", {origin.x + client.right + cx / 2, origin.y + 40}, HTVSCROLL},
        {"horizontal bar", {origin.x + 40, origin.y + client.bottom + cy / 2}, HTHSCROLL},
        {"size box", {origin.x + client.right + cx / 2, origin.y + client.bottom + cy / 2}, HTSIZE},
        {"client", {origin.x + 5, origin.y + 5}, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(win, WM_NCHITTEST, 0, MAKELPARAM(c.screen.x, c.screen.y)), c.hit) << c.name;

    // A page press low on the vertical track: one page, then the end.
    scr.script().moveTo(POINT{origin.x + client.right + cx / 2, origin.y + client.bottom - cx - 2}).down().up();
    scr.run();
    // Stops the test here if a message is lacking, since the lines below index heard[0] and
    // heard[1]. The press gives one page request and the release gives the end.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(heard[0].code, SB_PAGEDOWN);
    EXPECT_EQ(heard[0].from, 0) << "a frame's bar names no control";
    EXPECT_EQ(heard[1].code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(win, SB_VERT), 10);

    // The thumb is drawn raised in the face colour over the checked track.
    const PixelBuffer shot = scr.screen();
    // Steps in over the one-pixel right border and then half a bar, to the middle column of the
    // vertical bar in screen coordinates.
    const int x = wr.right - 1 - cx / 2;
    const std::uint32_t face = pixelFromColor(GetSysColor(COLOR_3DFACE)) & 0xFFFFFF;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(win, SB_VERT, &si);
    // Counted from the window's top left corner, not the screen's: the bar starts at 1, below the
    // border. That is why wr.top is added to the span before a pixel is read.
    const RECT bar{0, 1, cx, 1 + client.bottom};
    const ThumbSpan t = thumbSpan(ScrollBarState{si.nMin, si.nMax, si.nPage, si.nPos}, bar, true);
    // The thumb must be tall enough for its midpoint to lie clear of the raised edges, or the face
    // colour test below would read an edge.
    ASSERT_GT(t.end - t.start, 4);
    EXPECT_EQ(shot.pixel(x, wr.top + (t.start + t.end) / 2) & 0xFFFFFF, face);
    // In a checked pattern a single pixel may well have the face colour, so four rows are looked
    // at and one that differs is enough.
    int unlike = 0;
    for (int y = wr.top + t.end + 2; y < wr.top + t.end + 6; ++y)
        unlike += (shot.pixel(x, y) & 0xFFFFFF) != face ? 1 : 0;
    EXPECT_GT(unlike, 0) << "the track below the thumb is not plain face";
}

TEST_F(ScrollBars, ABarHidesWhenNothingIsLeftToScrollUnlessKeptDisabled) {
    RECT before;
    GetClientRect(win, &before);
    struct Case {
        const char* name;
        int max;
        UINT extra;
        bool shown;
    };
    // The cases run in this order on the same window: hide the bar, bring it back, then keep it
    // although nothing scrolls. A range up to 5 fits whole into a page of 10, while one up to 99
    // does not.
    const Case cases[] = {
        {"nothing to scroll", 5, 0, false},
        {"a range again", 99, 0, true},
        {"kept shown", 5, SIF_DISABLENOSCROLL, true},
    };
    for (const Case& c : cases) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | c.extra;
        si.nMax = c.max;
        si.nPage = 10;
        SetScrollInfo(win, SB_VERT, &si, TRUE);
        const bool shown = (GetWindowLongPtr(win, GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_EQ(shown, c.shown) << c.name;
        RECT now;
        GetClientRect(win, &now);
        // A hidden bar gives its width back to the client area, so the right edge moves out by
        // exactly SM_CXVSCROLL from where it was with the bar.
        EXPECT_EQ(now.right, before.right + (c.shown ? 0 : GetSystemMetrics(SM_CXVSCROLL))) << c.name;
    }
    EXPECT_TRUE(ShowScrollBar(win, SB_HORZ, FALSE));
    EXPECT_EQ(GetWindowLongPtr(win, GWL_STYLE) & WS_HSCROLL, 0);
}

}  // namespace

// A bar is drawn again only when it would look different; whatever the
// steps, what shows is what a full repaint of the frame draws.
TEST_F(ScrollBars, ABarThatLooksTheSameAfterAChangeStillShowsItsState) {
    RECT wr;
    GetWindowRect(win, &wr);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    // Reads the bar's columns row by row over the full height of the window, leaving out the right
    // border. Two results can be compared as they stand because the window does not move.
    auto barPixels = [&] {
        const PixelBuffer shot = scr.screen();
        std::vector<std::uint32_t> column;
        for (int y = wr.top; y < wr.bottom; ++y)
            for (int x = wr.right - 1 - cx; x < wr.right - 1; ++x)
                column.push_back(shot.pixel(x, y) & 0xFFFFFF);
        return column;
    };
    struct Step {
        int max;
        UINT page;
        int pos;
    };
    // A long range moves the thumb by a pixel only now and then; the
    // last steps change the range and end at the bottom.
    const Step steps[] = {{100000, 20, 0},    {100000, 20, 20},  {100000, 20, 40},    {100000, 20, 2000},
                          {100000, 20, 2020}, {50000, 20, 2020}, {100000, 20, 99981}, {100000, 20, 99981}};
    // The track is less than 200 pixels long, so at a range of 100000 one pixel stands for over
    // 500 positions and a step of 20 is far below that. 99981 is the last position, 100000 - 20 +
    // 1, and its repeat changes nothing at all.
    for (const Step& s : steps) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = s.max;
        si.nPage = s.page;
        si.nPos = s.pos;
        SetScrollInfo(win, SB_VERT, &si, TRUE);
        scr.run();
        // Has to be taken before the forced repaint, which would cover up a bar left stale by
        // SetScrollInfo. The repaint also means that each step starts from a fully drawn frame.
        const std::vector<std::uint32_t> shown = barPixels();
        RedrawWindow(win, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        scr.run();
        EXPECT_EQ(shown, barPixels()) << "max " << s.max << " pos " << s.pos;
    }
}
