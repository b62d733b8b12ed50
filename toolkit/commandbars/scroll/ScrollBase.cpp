/*
 * Lays out a scroll bar in pixels, maps points and thumb pixels back to parts and positions, and
 * runs a modal message loop while the mouse button is held. RecalcScrollBar fills m_geometry from
 * the owner's callbacks; HitTest and PositionFromThumb read those cached numbers, so it has to run
 * after a change of size or range. PerformTrackInit creates the Track, chooses between a thumb
 * drag and a repeating box press, and feeds messages to the step methods. These report through
 * DoScroll, and endTracking sets the command to -1 to leave the loop, after which PerformTrackInit
 * frees the Track.
 */
#include "toolkit/commandbars/scroll/ScrollBase.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <algorithm>

namespace VNT {

namespace {

thread_local int g_trackNesting = 0;

// Scales a by b / c, with the product in 64 bits so that two large ints do not overflow. For
// positive values half the divisor is added first, which rounds to nearest: 7 * 1 / 2 gives (7 +
// 1) / 2 = 4. A zero divisor gives -1.
int mulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long h = c / 2;
    const long long q = (p >= 0) == (c > 0) ? (p + (p >= 0 ? h : -h)) / c : (p - (p >= 0 ? h : -h)) / c;
    return static_cast<int>(q);
}

// The right and bottom edges are outside, so two areas that meet at a pixel do not both claim it.
bool inside(const win::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool isMouse(win::UINT m) { return m >= win::WM_MOUSEMOVE && m <= 0x20A; }

}  // namespace

CSTKScrollBase::CSTKScrollBase() { m_geometry.vertical = true; }

CSTKScrollBase::~CSTKScrollBase() { delete m_pTrack; }

int CSTKScrollBase::GetArrowSize() const {
    if (const CSTKControlGalleryPaintManager* painter = GetScrollBarPaintManager())
        return m_geometry.vertical ? painter->m_cyVScroll : painter->m_cxHScroll;
    return win::GetSystemMetrics(m_geometry.vertical ? win::SM_CYVSCROLL : win::SM_CXHSCROLL);
}

void CSTKScrollBase::RecalcScrollBar() {
    win::RECT rect{};
    GetScrollBarRect(&rect);
    STKScrollInfo info;
    GetScrollInfo(&info);
    CalcScrollBarInfo(rect, &m_geometry, info);
}

// Example: a vertical bar from 0 to 200, arrows of 16, range 0 to 99, page 10, position 45. The
// track runs from 16 to 184, so the thumb is 168 * 10 / 100 = 17 long and can travel 200 - (17 +
// 16 + 16) = 151. It starts at 45 * 151 / 90 + 16 = 92 and ends at 109.
void CSTKScrollBase::CalcScrollBarInfo(const win::RECT& rect, Geometry* g, const STKScrollInfo& info) {
    g->bounds = rect;
    g->popupStart = 0;
    if (g->vertical) {
        g->axisStart = rect.top;
        g->axisEnd = rect.bottom;
        g->crossStart = rect.left;
        g->crossEnd = rect.right;
    } else {
        g->axisStart = rect.left;
        g->axisEnd = rect.right;
        g->crossStart = rect.top;
        g->crossEnd = rect.bottom;
    }
    int arrow = GetArrowSize();
    g->thumbLength = arrow;
    // Kept before the arrows are shortened below, so the shortest thumb stays half a full arrow
    // even on a tiny bar.
    const int fullArrow = arrow;
    g->minPos = info.nMin;
    g->maxPos = info.nMax;
    g->pageSize = info.nPage;
    g->position = info.nPos;
    // On a bar too short for two arrows they share the length: 20 pixels with arrows of 16 gives
    // 10 each and an empty track.
    const int half = (g->axisEnd - g->axisStart) / 2;
    if (half < arrow)
        arrow = half;
    g->upArrowEnd = g->axisStart + arrow;
    g->downArrowStart = g->axisEnd - arrow;
    // Both ends of the range count, so 0 to 99 is 100 positions.
    const int range = g->maxPos + 1 - g->minPos;
    if (g->pageSize != 0 && range != 0)
        g->thumbLength = std::max(mulDiv(g->downArrowStart - g->upArrowEnd, g->pageSize, range), fullArrow / 2);
    g->thumbMin = g->upArrowEnd;
    g->thumbTravel = g->axisEnd - (g->thumbLength + g->thumbMin + arrow);
    const int page = g->pageSize != 0 ? g->pageSize : 1;
    // The page covers the whole range and the divisor below would be zero. The thumb is put one
    // pixel before its first place, the same result mulDiv's -1 would give.
    if (range == page)
        g->thumbStart = g->thumbMin - 1;
    else
        g->thumbStart = mulDiv(g->position - g->minPos, g->thumbTravel, range - page) + g->thumbMin;
    g->thumbEnd = g->thumbStart + g->thumbLength;
}

// The tests run from the start of the bar to its end and each relies on the ones before it, so
// their order matters. The popup part exists just when popupStart is above zero, and it is tested
// before the down arrow because it may overlap that arrow's pixels.
int CSTKScrollBase::HitTest(int x, int y) const {
    const Geometry& g = m_geometry;
    if (!inside(g.bounds, x, y))
        return STK_HT_NOWHERE;
    const int a = g.vertical ? y : x;
    if (a < g.upArrowEnd)
        return STK_HT_LINEUP;
    if (g.popupStart > 0 && a > g.popupStart)
        return STK_HT_POPUP;
    if (a >= g.downArrowStart)
        return STK_HT_LINEDOWN;
    if (a < g.thumbStart)
        return STK_HT_PAGEUP;
    if (a < g.thumbEnd)
        return STK_HT_THUMB;
    return STK_HT_PAGEDOWN;
}

int CSTKScrollBase::GetScrollBarStyle() const {
    if (m_nExplicitStyle != 0)
        return m_nExplicitStyle;
    const CSTKControlGalleryPaintManager* painter = GetScrollBarPaintManager();
    const CSTKPaintManager* pm = painter ? painter->m_pPaintManager : nullptr;
    const int theme = pm ? pm->GetCurrentTheme() : 0;
    if (theme == 0)
        return 2;
    if (theme == 5 || theme == 6)
        return 5;
    return 3;
}

// The reverse of the thumb placement in CalcScrollBarInfo. With its example numbers, pixel 92
// gives 90 * 76 / 151 = 45 again. A pixel before the track gives the minimum, and one past the
// travel gives the last position that still shows a full page, here 99 - 10 + 1 = 90.
int CSTKScrollBase::PositionFromThumb(int p) const {
    const Geometry& g = m_geometry;
    if (p < g.thumbMin)
        return g.minPos;
    if (p <= g.thumbMin + g.thumbTravel) {
        if (g.thumbTravel == 0)
            return g.minPos - 1;
        const int span = g.maxPos - g.minPos - (g.pageSize != 0 ? g.pageSize - 1 : 0);
        return g.minPos + mulDiv(span, p - g.thumbMin, g.thumbTravel);
    }
    return g.pageSize != 0 ? g.maxPos - g.pageSize + 1 : g.maxPos;
}

// Returns after the button is released, the capture is lost, the window is gone or the program
// quits. The caller's geometry is used through a pointer the whole time, so it must outlive the
// call. A second call while a track exists does nothing.
void CSTKScrollBase::PerformTrackInit(win::HWND window, int x, int y, Geometry* geometry, bool jumpToPress) {
    if (m_pTrack || !window)
        return;
    Geometry& g = *geometry;
    m_pTrack = new Track;
    Track& t = *m_pTrack;
    t.window = window;
    t.owner = geometry;
    const int a = g.vertical ? y : x;
    const auto along = [&g](int from, int to) {
        return g.vertical ? win::RECT{g.crossStart, from, g.crossEnd, to}
                          : win::RECT{from, g.crossStart, to, g.crossEnd};
    };
    bool thumb = false;
    if (a < g.upArrowEnd) {
        // Commands 0 to 3 have the values of STK_SB_LINEUP to STK_SB_PAGEDOWN, so the steps hand
        // them to DoScroll unchanged.
        t.command = 0;
        g.hitCode = STK_HT_LINEUP;
        t.repeatRect = along(g.axisStart, g.upArrowEnd);
    } else if (a >= g.downArrowStart) {
        t.command = 1;
        g.hitCode = STK_HT_LINEDOWN;
        t.repeatRect = along(g.downArrowStart, g.axisEnd);
    } else if (a < g.thumbStart) {
        t.command = 2;
        g.hitCode = STK_HT_PAGEUP;
        t.repeatRect = along(g.upArrowEnd, g.thumbStart);
        thumb = jumpToPress;
    } else if (a >= g.thumbEnd) {
        t.command = 3;
        g.hitCode = STK_HT_PAGEDOWN;
        t.repeatRect = along(g.thumbEnd, g.downArrowStart);
        thumb = jumpToPress;
    } else {
        g.hitCode = STK_HT_THUMB;
        thumb = true;
    }

    if (thumb) {
        startThumbDrag(a);
        if (!m_pTrack->draggingThumb) {
            delete m_pTrack;
            m_pTrack = nullptr;
            return;
        }
        // Puts the middle of the thumb under the pointer: a thumb of 17 gets the offset -8, so a
        // press at 150 asks for a thumb start of 142.
        if (jumpToPress)
            m_pTrack->grabOffset = -g.thumbLength / 2;
        thumbStep(win::WM_LBUTTONDOWN, x, y);
        RedrawScrollBar();
    } else {
        win::SetCapture(window);
        boxStep(win::WM_LBUTTONDOWN, x, y);
    }

    ++g_trackNesting;
    win::MSG msg;
    while (m_pTrack && m_pTrack->command >= 0 && win::GetCapture() == window) {
        // The quit message is posted again so that the outer message loop sees it too.
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!win::IsWindow(window))
            break;
        if (msg.message == win::WM_TIMER && msg.wParam == STK_SCROLL_REPEAT_TIMER && msg.hwnd == window) {
            repeatStep();
        } else if (msg.message == win::WM_TIMER && msg.wParam == STK_SCROLL_ANIMATE_TIMER && msg.hwnd == window) {
            AnimateScroll();
        } else if (isMouse(msg.message)) {
            // The screen position is converted here because the message may belong to another
            // window, whose client coordinates would not fit.
            win::POINT p = msg.pt;
            win::ScreenToClient(window, &p);
            if (m_pTrack->draggingThumb)
                thumbStep(msg.message, p.x, p.y);
            else
                boxStep(msg.message, p.x, p.y);
        } else {
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }
    }
    --g_trackNesting;
    // Needed when the loop ended without endTracking, for example after losing the capture while
    // the repeat timer was running.
    if (m_pTrack && m_pTrack->timerId && win::IsWindow(window))
        win::KillTimer(window, STK_SCROLL_REPEAT_TIMER);
    if (m_pTrack && win::GetCapture() == window)
        win::ReleaseCapture();
    delete m_pTrack;
    m_pTrack = nullptr;
    if (win::IsWindow(window)) {
        win::POINT cursor{};
        win::GetCursorPos(&cursor);
        win::ScreenToClient(window, &cursor);
        m_geometry.hitCode = HitTest(cursor.x, cursor.y);
        RedrawScrollBar();
        // Keeps the call modal until a running animation is over. The owner's AnimateScroll has to
        // clear m_bAnimating for this loop to end.
        while (m_bAnimating && win::IsWindow(window) && win::GetMessage(&msg, nullptr, 0, 0)) {
            if (msg.message == win::WM_TIMER && msg.wParam == STK_SCROLL_ANIMATE_TIMER && msg.hwnd == window) {
                AnimateScroll();
            } else {
                win::TranslateMessage(&msg);
                win::DispatchMessage(&msg);
            }
        }
    }
}

void CSTKScrollBase::startThumbDrag(int a) {
    Geometry& g = *m_pTrack->owner;
    Track& t = *m_pTrack;
    // A thumb that fills the track has no travel and cannot be dragged. Refusing it here also
    // keeps the travel positive, which the clamp in thumbStep needs for its bounds to be in order.
    if (g.thumbLength >= g.downArrowStart - g.upArrowEnd) {
        t.command = -1;
        return;
    }
    t.command = 4;
    const int width = g.crossEnd - g.crossStart;
    const int thumb = win::GetSystemMetrics(g.vertical ? win::SM_CYVTHUMB : win::SM_CXHTHUMB);
    // The pointer may stray this far before the thumb snaps back. A bar 16 wide allows 128 pixels
    // on either side.
    const int cross0 = g.crossStart - 8 * width, cross1 = g.crossEnd + 8 * width;
    const int axis0 = g.axisStart - 2 * thumb, axis1 = g.axisEnd + 2 * thumb;
    t.repeatRect = g.vertical ? win::RECT{cross0, axis0, cross1, axis1} : win::RECT{axis0, cross0, axis1, cross1};
    g.dragStart = t.lastThumbPixel = g.thumbStart;
    t.lastPosition = t.newPosition = g.position;
    // Keeps the grabbed point under the pointer: a thumb at 92 pressed at 100 gives -8, so moving
    // to 120 puts it at 112.
    t.grabOffset = g.thumbStart - a;
    t.draggingThumb = true;
    win::SetCapture(t.window);
    DoScroll(STK_SB_THUMBTRACK, t.lastPosition);
}

void CSTKScrollBase::thumbStep(win::UINT message, int x, int y) {
    if (!isMouse(message))
        return;
    Track& t = *m_pTrack;
    Geometry& g = *t.owner;
    int p;
    if (inside(t.repeatRect, x, y))
        p = std::clamp((g.vertical ? y : x) + t.grabOffset, g.thumbMin, g.thumbMin + g.thumbTravel);
    else
        p = g.dragStart;  // snaps back
    const int end = g.thumbMin + g.thumbTravel;
    // A position is reported once, when it differs from the last. At the end of the travel it is
    // worked out again after DoScroll, since an owner that changes the range there changes what
    // the last pixel stands for; the loop stops when the answer repeats.
    for (;;) {
        const int position = PositionFromThumb(p);
        if (position == t.lastPosition)
            break;
        DoScroll(STK_SB_THUMBTRACK, position);
        t.lastPosition = position;
        if (p < end)
            break;
        p = end;
        if (PositionFromThumb(p) == t.lastPosition)
            break;
    }
    g.thumbStart = p;
    g.thumbEnd = p + g.thumbLength;
    t.lastThumbPixel = p;
    RedrawScrollBar();
    // The key state is checked as well, so a drag also ends when the release message went
    // elsewhere.
    if (message == win::WM_LBUTTONUP || win::GetKeyState(win::VK_LBUTTON) >= 0)
        endTracking(false);
}

void CSTKScrollBase::boxStep(win::UINT message, int x, int y) {
    Track& t = *m_pTrack;
    Geometry& g = *t.owner;
    // The page areas follow the thumb.
    if (t.command == 2) {
        if (g.vertical)
            t.repeatRect.bottom = g.thumbStart;
        else
            t.repeatRect.right = g.thumbStart;
    } else if (t.command == 3) {
        if (g.vertical)
            t.repeatRect.top = g.thumbEnd;
        else
            t.repeatRect.left = g.thumbEnd;
    }
    const bool wasInside = t.hitInside;
    t.hitInside = inside(t.repeatRect, x, y);
    if (wasInside != t.hitInside)
        RedrawScrollBar();
    int interval;
    if (message == win::WM_MOUSEMOVE) {
        // With a double-click time of 500 ms, coming back into the area repeats after 50 ms, while
        // the initial press below waits 400 ms.
        interval = static_cast<int>(win::GetDoubleClickTime()) / 10;
    } else if (message == win::WM_LBUTTONDOWN) {
        interval = static_cast<int>(win::GetDoubleClickTime()) * 4 / 5;
        if (t.timerId)
            win::KillTimer(t.window, STK_SCROLL_REPEAT_TIMER);
        t.timerId = 0;
    } else {
        if (message == win::WM_LBUTTONUP)
            endTracking(false);
        return;
    }
    // Entering the area scrolls once at once and starts the timer. hitInside begins as false, so
    // the initial press counts as entering. When the pointer leaves, the timer runs on until
    // repeatStep finds it outside and stops it.
    if (t.hitInside && !wasInside) {
        m_nRepeatInterval = interval;
        t.timerId = win::SetTimer(t.window, STK_SCROLL_REPEAT_TIMER, static_cast<win::UINT>(interval), nullptr);
        DoScroll(t.command, 0);
    }
}

void CSTKScrollBase::repeatStep() {
    Track& t = *m_pTrack;
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    win::ScreenToClient(t.window, &cursor);
    // Re-run the box test at the cursor without changing the timer.
    Geometry& g = *t.owner;
    // The page area shrinks as the thumb moves, so paging stops once the thumb has reached the
    // pointer.
    if (t.command == 2)
        (g.vertical ? t.repeatRect.bottom : t.repeatRect.right) = g.thumbStart;
    else if (t.command == 3)
        (g.vertical ? t.repeatRect.top : t.repeatRect.left) = g.thumbEnd;
    const bool now = inside(t.repeatRect, cursor.x, cursor.y);
    if (now != t.hitInside) {
        t.hitInside = now;
        RedrawScrollBar();
    }
    if (!t.hitInside) {
        win::KillTimer(t.window, STK_SCROLL_REPEAT_TIMER);
        t.timerId = 0;
        return;
    }
    m_nRepeatInterval = static_cast<int>(win::GetDoubleClickTime()) / 10;
    // Setting the same timer id again replaces the long first delay with the short repeat
    // interval.
    t.timerId = win::SetTimer(t.window, STK_SCROLL_REPEAT_TIMER, static_cast<win::UINT>(m_nRepeatInterval), nullptr);
    DoScroll(t.command, 0);
}

// The final position of a drag is reported before the end of scrolling, so an owner sees the two
// in that order. The Track is not deleted here because the calling steps and the loop still use
// it.
void CSTKScrollBase::endTracking(bool cancel) {
    Track& t = *m_pTrack;
    const bool thumb = t.draggingThumb;
    t.command = -1;  // ends the loop
    if (win::GetCapture() == t.window)
        win::ReleaseCapture();
    if (thumb) {
        if (cancel)
            t.lastPosition = t.owner->position;
        DoScroll(STK_SB_THUMBPOSITION, t.lastPosition);
        RedrawScrollBar();
    } else if (t.timerId) {
        win::KillTimer(t.window, STK_SCROLL_REPEAT_TIMER);
        t.timerId = 0;
    }
    DoScroll(STK_SB_ENDSCROLL, 0);
}

}  // namespace VNT
