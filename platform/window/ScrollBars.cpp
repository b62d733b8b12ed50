// The shared scroll bar: its values, geometry, classic drawing and the
// tracking of a press. The window bars of WS_VSCROLL/WS_HSCROLL windows
// (NonClient.cpp) and the SCROLLBAR control both stand on it.
#include "platform/window/ScrollBars.h"

#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdint>

namespace win {

namespace {

constexpr int kMinThumb = 8;  // the shortest thumb, in pixels
// trackScrollBar matches this id together with the capture window, so other timers are dispatched
// as usual.
constexpr UINT_PTR kRepeatTimer = 0xFFFE5C01;

struct Layout {
    int start = 0;       // first pixel along the bar
    int end = 0;         // one past the last
    int arrow = 0;       // length of each arrow
    int trackStart = 0;  // between the arrows
    int trackEnd = 0;
};

// Works out the bar along its long axis. Arrows are square until the bar gets too short, then they
// share it. A vertical bar 16 wide from 0 to 100 has arrows of 16 and a track of 16..84; at 20
// tall the arrows are 10 each and the track is empty.
Layout layoutAlong(const RECT& r, bool vertical) {
    Layout l;
    l.start = vertical ? r.top : r.left;
    l.end = vertical ? r.bottom : r.right;
    const int length = std::max(0, l.end - l.start);
    const int thick = vertical ? r.right - r.left : r.bottom - r.top;
    l.arrow = std::min(thick, length / 2);
    l.trackStart = l.start + l.arrow;
    l.trackEnd = l.end - l.arrow;
    return l;
}

// During a drag the thumb follows trackPos, while pos stays as the owner last set it.
int shownPos(const ScrollBarState& bar) { return bar.tracking ? bar.trackPos : bar.pos; }

bool hasRange(const ScrollBarState& bar) { return maxScrollPos(bar) > bar.min; }

}  // namespace

// The last position at which a full page still fits, and never less than min. Range 0..99 with
// page 10 gives 90; pages of 0 and 1 both give 99. The sum is done in 64 bits because max minus
// page can pass the int range.
int maxScrollPos(const ScrollBarState& bar) {
    const int page = static_cast<int>(std::min<UINT>(bar.page, 0x7FFFFFFF));
    const long long top = static_cast<long long>(bar.max) - std::max(page - 1, 0);
    return static_cast<int>(std::max<long long>(bar.min, top));
}

int setScrollState(ScrollBarState& bar, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        bar.min = info.nMin;
        // A reversed range collapses to the single value nMin, so min <= max holds for the
        // arithmetic elsewhere.
        bar.max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        bar.page = info.nPage;
    // A page never exceeds the range.
    const long long range = static_cast<long long>(bar.max) - bar.min + 1;
    // Range 0..9 with page 50 stores page 10, which leaves 0 as the only position.
    if (static_cast<long long>(bar.page) > range)
        bar.page = static_cast<UINT>(range);
    if (info.fMask & SIF_POS)
        bar.pos = info.nPos;
    // Runs after range and page are settled, and even without SIF_POS, so shrinking the range
    // pulls the position in: at 90, a new range of 0..50 with page 10 moves it to 41.
    bar.pos = std::clamp(bar.pos, bar.min, maxScrollPos(bar));
    // While the thumb is dragged, trackPos belongs to the tracking loop, and an owner that updates
    // the bar must not pull the thumb from under the pointer.
    if (!bar.tracking)
        bar.trackPos = bar.pos;
    return bar.pos;
}

void getScrollState(const ScrollBarState& bar, SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        info.nMin = bar.min;
        info.nMax = bar.max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = bar.page;
    if (info.fMask & SIF_POS)
        info.nPos = bar.pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = bar.tracking ? bar.trackPos : bar.pos;
}

// Thumb length is to the track as the page is to the range; its place is scaled over the room
// left. With range 0..99, page 10, a track of 16..84 and thickness 16, the length 68 * 10 / 100 =
// 6 is raised to 8; at position 45 the thumb starts at 16 + 60 * 45 / 90 = 46 and ends at 54. An
// empty span means no thumb.
ThumbSpan thumbSpan(const ScrollBarState& bar, const RECT& r, bool vertical) {
    const Layout l = layoutAlong(r, vertical);
    const int track = l.trackEnd - l.trackStart;
    if (!hasRange(bar) || track <= 0)
        return {};
    const long long range = static_cast<long long>(bar.max) - bar.min + 1;
    const int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // Without a page there is no proportion to show, so the thumb is as long as the bar is thick.
    int thumb = bar.page ? static_cast<int>(track * static_cast<long long>(bar.page) / range) : thick;
    thumb = std::max(thumb, std::min(kMinThumb, thick));
    // A track shorter than the smallest thumb shows none, although the bar can still scroll.
    if (thumb > track)
        return {};
    // Cannot be 0 here, as hasRange has put the highest position above min; the division below
    // relies on it.
    const long long span = static_cast<long long>(maxScrollPos(bar)) - bar.min;
    const int at =
        l.trackStart + static_cast<int>((track - thumb) * (static_cast<long long>(shownPos(bar)) - bar.min) / span);
    return ThumbSpan{at, at + thumb};
}

ScrollPart scrollPartAt(const ScrollBarState& bar, const RECT& r, bool vertical, POINT p) {
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
        return SP_NONE;
    const Layout l = layoutAlong(r, vertical);
    const int v = vertical ? p.y : p.x;
    if (v < l.trackStart)
        return SP_ARROW_UP;
    if (v >= l.trackEnd)
        return SP_ARROW_DOWN;
    const ThumbSpan t = thumbSpan(bar, r, vertical);
    // With a range but no room for a thumb, the two halves of the track serve as page up and page
    // down.
    if (t.end == t.start)
        return hasRange(bar) ? (v < (l.trackStart + l.trackEnd) / 2 ? SP_PAGE_UP : SP_PAGE_DOWN) : SP_NONE;
    if (v < t.start)
        return SP_PAGE_UP;
    if (v >= t.end)
        return SP_PAGE_DOWN;
    return SP_THUMB;
}

HBRUSH defaultScrollTrackBrush() {
    // The classic track: a checker of the highlight and face colours, or
    // the scroll-bar colour when the two are one.
    static HBRUSH cached = nullptr;
    static COLORREF cachedA = 0, cachedB = 0;
    const COLORREF a = GetSysColor(COLOR_3DHILIGHT), b = GetSysColor(COLOR_3DFACE);
    if (a == b)
        return GetSysColorBrush(COLOR_SCROLLBAR);
    // The brush is made again only when one of the two colours has changed. It stays owned by this
    // function, so callers must not delete it.
    if (!cached || cachedA != a || cachedB != b) {
        // The bitmap's words hold blue in the low byte, where a COLORREF holds red: 0x00332211
        // becomes 0x00112233.
        const auto px = [](COLORREF c) {
            return static_cast<std::uint32_t>(GetBValue(c)) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
                   (static_cast<std::uint32_t>(GetRValue(c)) << 16);
        };
        const std::uint32_t bits[4] = {px(a), px(b), px(b), px(a)};
        HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, bits);
        HBRUSH made = CreatePatternBrush(bitmap);
        DeleteObject(bitmap);
        // Leaves before the cache is touched, so the old brush and its colours stay paired and the
        // next call tries again.
        if (!made)
            return GetSysColorBrush(COLOR_SCROLLBAR);
        if (cached)
            DeleteObject(cached);
        cached = made;
        cachedA = a;
        cachedB = b;
    }
    return cached;
}

void drawScrollBar(HDC dc, const ScrollBarState& bar, const RECT& r, bool vertical, bool enabled, HBRUSH track) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const Layout l = layoutAlong(r, vertical);
    // A bar with nothing to scroll is drawn like a disabled one: inactive arrows, a plain track
    // and no thumb.
    const bool live = enabled && hasRange(bar);
    auto arrowRect = [&](bool first) {
        RECT a = r;
        if (vertical) {
            a.top = first ? l.start : l.trackEnd;
            a.bottom = first ? l.trackStart : l.end;
        } else {
            a.left = first ? l.start : l.trackEnd;
            a.right = first ? l.trackStart : l.end;
        }
        return a;
    };
    const UINT kinds[2] = {vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT};
    for (int i = 0; i < 2; ++i) {
        RECT a = arrowRect(i == 0);
        if (a.right <= a.left || a.bottom <= a.top)
            continue;
        const UINT disabledBit = i == 0 ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN;
        const bool on = live && !(bar.disabled & disabledBit);
        // Independent of the state above: pressedPart alone makes an arrow look pushed, and
        // trackScrollBar clears it when the pointer leaves the part.
        const bool pushed = bar.pressedPart == (i == 0 ? SP_ARROW_UP : SP_ARROW_DOWN);
        DrawFrameControl(dc, &a, DFC_SCROLL,
                         kinds[i] | (on ? 0u : DFCS_INACTIVE) | (pushed ? DFCS_PUSHED | DFCS_FLAT : 0u));
    }
    if (l.trackEnd <= l.trackStart)
        return;
    RECT t = r;
    if (vertical) {
        t.top = l.trackStart;
        t.bottom = l.trackEnd;
    } else {
        t.left = l.trackStart;
        t.right = l.trackEnd;
    }
    FillRect(dc, &t, track ? track : defaultScrollTrackBrush());
    if (!live)
        return;
    const ThumbSpan span = thumbSpan(bar, r, vertical);
    // The pressed page part shows dark, as the classic bar does.
    if (bar.pressedPart == SP_PAGE_UP || bar.pressedPart == SP_PAGE_DOWN) {
        // The dark area runs from the pressed side's arrow to the thumb, or over the whole track
        // when there is no thumb to stop at.
        RECT p = t;
        const bool up = bar.pressedPart == SP_PAGE_UP;
        if (vertical) {
            p.top = up ? l.trackStart : (span.end > span.start ? span.end : l.trackStart);
            p.bottom = up ? (span.end > span.start ? span.start : l.trackEnd) : l.trackEnd;
        } else {
            p.left = up ? l.trackStart : (span.end > span.start ? span.end : l.trackStart);
            p.right = up ? (span.end > span.start ? span.start : l.trackEnd) : l.trackEnd;
        }
        FillRect(dc, &p, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (span.end <= span.start)
        return;
    RECT thumb = r;
    if (vertical) {
        thumb.top = span.start;
        thumb.bottom = span.end;
    } else {
        thumb.left = span.start;
        thumb.right = span.end;
    }
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

namespace {

struct Repeat {
    HWND window = nullptr;
    bool armed = false;
    void start(UINT delay) {
        // Setting a timer with the same window and id replaces the running one, so calling start
        // again just changes the delay.
        SetTimer(window, kRepeatTimer, delay, nullptr);
        armed = true;
    }
    void stop() {
        // The window may have been destroyed while the press was tracked, and its timer with it.
        if (armed && IsWindow(window))
            KillTimer(window, kRepeatTimer);
        armed = false;
    }
};

WORD requestOf(ScrollPart part) {
    switch (part) {
    case SP_ARROW_UP: return SB_LINEUP;
    case SP_ARROW_DOWN: return SB_LINEDOWN;
    case SP_PAGE_UP: return SB_PAGEUP;
    case SP_PAGE_DOWN: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

// The position the thumb takes with its leading edge at `edge` pixels.
int positionAt(const ScrollBarState& bar, const RECT& r, bool vertical, int edge) {
    const Layout l = layoutAlong(r, vertical);
    const ThumbSpan t = thumbSpan(bar, r, vertical);
    const int room = (l.trackEnd - l.trackStart) - (t.end - t.start);
    const int top = maxScrollPos(bar);
    if (room <= 0)
        return bar.min;
    const long long off = std::clamp(edge - l.trackStart, 0, room);
    const long long span = static_cast<long long>(top) - bar.min;
    return bar.min + static_cast<int>((off * span + room / 2) / room);
}

}  // namespace

// Runs a message loop of its own from the press until release, Escape, loss of capture, the end of
// the capture window or WM_QUIT. Every message sent or dispatched may run code that destroys the
// bar, so its state is fetched again before later use and a null ends the work on it.
void trackScrollBar(const ScrollBarTracking& t, POINT start) {
    ScrollBarState* bar = t.fetch(t.context);
    if (!bar)
        return;
    const RECT r0 = t.rectOf(t.context);
    const ScrollPart part = scrollPartAt(*bar, r0, t.vertical, start);
    if (part == SP_NONE || !hasRange(*bar))
        return;
    if ((part == SP_ARROW_UP && (bar->disabled & ESB_DISABLE_LTUP)) ||
        (part == SP_ARROW_DOWN && (bar->disabled & ESB_DISABLE_RTDN)))
        return;
    const LPARAM from = reinterpret_cast<LPARAM>(t.control);
    auto send = [&](WORD request, int pos) {
        // The owner's handler may have destroyed the owner itself. The message has 16 bits for the
        // position, so 70000 arrives as 4464; a handler needing the full value can read it with
        // SIF_TRACKPOS.
        if (IsWindow(t.owner))
            SendMessage(t.owner, t.message, MAKEWPARAM(request, static_cast<WORD>(pos)), from);
    };
    // How far into the thumb the press landed. Taking it off each later pointer position keeps the
    // thumb from jumping its edge to the pointer: a press at 50 on a thumb starting at 46 gives 4.
    const int grab = (t.vertical ? start.y : start.x) - thumbSpan(*bar, r0, t.vertical).start;
    bar->pressedPart = part == SP_THUMB ? SP_NONE : part;
    if (part == SP_THUMB) {
        // Set together with trackPos, since shownPos switches to that field as soon as tracking is
        // on.
        bar->tracking = true;
        bar->trackPos = bar->pos;
    }
    t.repaint(t.context);
    // Comes before the first request, so that an owner who takes the capture away in its handler
    // ends the loop at its first test.
    SetCapture(t.captureWindow);
    Repeat repeat{t.captureWindow};
    if (part != SP_THUMB) {
        // The first step happens at once; repeats follow after the first delay and then at the
        // repeat delay.
        send(requestOf(part), 0);
        repeat.start(kScrollFirstDelay);
    }
    POINT last = start;
    MSG msg;
    while (IsWindow(t.captureWindow) && GetCapture() == t.captureWindow && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            if (!(bar = t.fetch(t.context)))
                break;
            // Kept for the timer branch, which has no pointer position of its own to test.
            last = t.toBar(t.context, msg.pt);
            const RECT r = t.rectOf(t.context);
            if (part == SP_THUMB) {
                const int pos = positionAt(*bar, r, t.vertical, (t.vertical ? last.y : last.x) - grab);
                if (pos != bar->trackPos) {
                    // Stored before the request goes out, so that an owner reading SIF_TRACKPOS in
                    // its handler sees the new position.
                    bar->trackPos = pos;
                    t.repaint(t.context);
                    send(SB_THUMBTRACK, pos);
                }
            } else {
                // The part is drawn pushed only while the pointer is on it.
                const int shown = scrollPartAt(*bar, r, t.vertical, last) == part ? part : SP_NONE;
                if (shown != bar->pressedPart) {
                    bar->pressedPart = shown;
                    t.repaint(t.context);
                }
            }
            continue;
        }
        if (msg.message == WM_TIMER && msg.hwnd == t.captureWindow && msg.wParam == kRepeatTimer) {
            if (!(bar = t.fetch(t.context)))
                break;
            repeat.start(kScrollRepeatDelay);
            // Repeats pause while the pointer is off the part, and also once the thumb has arrived
            // under it, as the hit test then answers SP_THUMB. The timer keeps running, so moving
            // back resumes them.
            if (scrollPartAt(*bar, t.rectOf(t.context), t.vertical, last) == part)
                send(requestOf(part), 0);
            continue;
        }
        // Escape leaves the loop the way a release does, and the closing requests below still go
        // out.
        if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE))
            break;
        // Other keys are swallowed for the length of the press; what remains is dispatched, so
        // painting and other timers go on.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            continue;
        DispatchMessage(&msg);
    }
    repeat.stop();
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == t.captureWindow)
        ReleaseCapture();
    if ((bar = t.fetch(t.context))) {
        const bool dragged = bar->tracking;
        const int pos = bar->trackPos;
        // Cleared before the final request, so that a position the owner sets in reply also resets
        // trackPos. If the owner sets none, the thumb goes back to pos.
        bar->tracking = false;
        bar->pressedPart = SP_NONE;
        if (dragged)
            send(SB_THUMBPOSITION, pos);
        // Fetched once more because the request just sent may have destroyed the bar.
        if ((bar = t.fetch(t.context)))
            t.repaint(t.context);
    }
    // Sent even when the bar is gone, so an owner that still exists learns that the press is over.
    send(SB_ENDSCROLL, 0);
}

}  // namespace win
