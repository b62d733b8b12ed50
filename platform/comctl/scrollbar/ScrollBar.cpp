/*
 * Runs one scroll bar or size box window from its messages. scrollBarWindowProc has handle called
 * with the window's ScrollBarControl, whose ScrollBarState is shared by painting, the SBM_ setters
 * and getters and mouse tracking. A press goes to trackScrollBar, which works on the bar through
 * four callbacks that take the window handle as their context. Keys only send requests to the
 * parent, so the position moves when the parent sets it in answer.
 */
#include "platform/comctl/scrollbar/ScrollBar.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/scrollbar/ScrollBarMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace win {

namespace {

// The record behind one SCROLLBAR window.
struct ScrollBarControl {
    // A control starts at 0..0 (nothing to scroll) until given a range.
    ScrollBarControl() { bar.max = 0; }
    HWND hwnd = nullptr;
    ScrollBarState bar;
    // Set by WM_SETFOCUS and WM_KILLFOCUS; paint reads it to decide whether the thumb gets a focus
    // rectangle.
    bool focused = false;
    int busy = 0;
    // Tested after SetFocus and SendMessage, since either can run code that destroys the window in
    // the middle of a handler.
    bool dead = false;
};

// Read from the window at each use and not kept in the record, so a style changed later takes
// effect at the next message.
DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool vertical(const ScrollBarControl& st) { return (styleOf(st.hwnd) & SBS_VERT) != 0; }
bool sizeBox(const ScrollBarControl& st) { return (styleOf(st.hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

RECT barRect(const ScrollBarControl& st) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    return r;
}

// The position travels in the high word of wParam, so just its low 16 bits arrive: 70000 would
// reach the parent as 4464. Both key requests pass 0. The handle in lParam tells the parent which
// control is asking.
void notifyParent(const ScrollBarControl& st, WORD request, int pos) {
    HWND parent = GetParent(st.hwnd);
    if (parent)
        SendMessage(parent, vertical(st) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(request, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(st.hwnd));
}

void paint(ScrollBarControl& st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    const RECT r = barRect(st);
    if (sizeBox(st)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        if (styleOf(st.hwnd) & SBS_SIZEGRIP) {
            RECT g = r;
            DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
    } else {
        HBRUSH track = askParentColors(st.hwnd, dc, WM_CTLCOLORSCROLLBAR);
        drawScrollBar(dc, st.bar, r, vertical(st), IsWindowEnabled(st.hwnd) != FALSE, track);
        if (st.focused && !(SendMessage(st.hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
            const ThumbSpan t = thumbSpan(st.bar, r, vertical(st));
            // An empty span means there is no thumb to mark.
            if (t.end > t.start) {
                // The rectangle lies two pixels inside the thumb: in a vertical bar 16 wide with a
                // thumb from 20 to 40 it is 2,22 to 14,38.
                RECT f = vertical(st) ? RECT{r.left + 2, t.start + 2, r.right - 2, t.end - 2}
                                      : RECT{t.start + 2, r.top + 2, t.end - 2, r.bottom - 2};
                DrawFocusRect(dc, &f);
            }
        }
    }
    EndPaint(st.hwnd, &ps);
}

void redraw(ScrollBarControl& st, bool now) {
    // Only marks the window; without an update the painting waits for WM_PAINT, so several changes
    // in a row can share one repaint.
    InvalidateRect(st.hwnd, nullptr, FALSE);
    if (now)
        UpdateWindow(st.hwnd);
}

// Looks the record up from the window handle at each call instead of holding a pointer to it.
// Tracking therefore gets null, not a stale state, once the control is dead.
ScrollBarState* fetchControl(void* context) {
    ScrollBarControl* st = controlRecord<ScrollBarControl>(static_cast<HWND>(context));
    return st && !st->dead ? &st->bar : nullptr;
}

void repaintControl(void* context) {
    HWND hwnd = static_cast<HWND>(context);
    InvalidateRect(hwnd, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT straight away, so the bar shows its new state before tracking
    // goes on.
    UpdateWindow(hwnd);
}

RECT rectOfControl(void* context) {
    RECT r;
    GetClientRect(static_cast<HWND>(context), &r);
    return r;
}

// Gives client coordinates, the same space as rectOfControl; the two must agree or the hit test
// would miss the bar's parts.
POINT toControl(void* context, POINT screen) {
    ScreenToClient(static_cast<HWND>(context), &screen);
    return screen;
}

void onButtonDown(ScrollBarControl& st, LPARAM lParam) {
    if (sizeBox(st)) {
        HWND top = GetAncestor(st.hwnd, GA_ROOT);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(st.hwnd, &p);
        // The low digit of SC_SIZE names the edge to drag: 17 - 10 + 1 = 8, the bottom right
        // corner. WM_SYSCOMMAND expects the point in screen coordinates, hence the conversion
        // before it.
        if (top)
            SendMessage(top, WM_SYSCOMMAND, SC_SIZE + (HTBOTTOMRIGHT - HTLEFT + 1), MAKELPARAM(p.x, p.y));
        return;
    }
    // A bar without WS_TABSTOP leaves the focus where it is, so scrolling with the mouse does not
    // take it from the content.
    if ((styleOf(st.hwnd) & WS_TABSTOP) && GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    if (st.dead)
        return;
    ScrollBarTracking t;
    t.captureWindow = st.hwnd;
    t.owner = GetParent(st.hwnd);
    t.message = vertical(st) ? WM_VSCROLL : WM_HSCROLL;
    t.control = st.hwnd;
    t.vertical = vertical(st);
    t.fetch = &fetchControl;
    t.repaint = &repaintControl;
    t.rectOf = &rectOfControl;
    t.toBar = &toControl;
    // The handle is passed, not the address of st, because the parent may destroy the control
    // while it handles a scroll request. For the same reason nothing reads st after
    // trackScrollBar.
    t.context = st.hwnd;
    trackScrollBar(t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

// Orientation plays no part: Up and Left both ask for SB_LINEUP, which has the same value as
// SB_LINELEFT. Other keys send nothing.
void onKeyDown(ScrollBarControl& st, WPARAM vk) {
    WORD request;
    switch (static_cast<int>(vk)) {
    case VK_UP:
    case VK_LEFT: request = SB_LINEUP; break;
    case VK_DOWN:
    case VK_RIGHT: request = SB_LINEDOWN; break;
    case VK_PRIOR: request = SB_PAGEUP; break;
    case VK_NEXT: request = SB_PAGEDOWN; break;
    case VK_HOME: request = SB_TOP; break;
    case VK_END: request = SB_BOTTOM; break;
    default: return;
    }
    notifyParent(st, request, 0);
    // The parent may have destroyed the control while handling the first request, so the closing
    // SB_ENDSCROLL goes out only if it still lives.
    if (!st.dead)
        notifyParent(st, SB_ENDSCROLL, 0);
}

// The setters for position and range end here too. A null info changes nothing and answers the
// current position.
LRESULT setInfo(ScrollBarControl& st, WPARAM redrawNow, const SCROLLINFO* info) {
    if (!info)
        return st.bar.pos;
    const int pos = setScrollState(st.bar, *info);
    if (redrawNow)
        redraw(st, false);
    return pos;
}

LRESULT setPos(ScrollBarControl& st, WPARAM pos, LPARAM redrawNow) {
    // Read before setInfo overwrites it: with the bar at 10, SBM_SETPOS with 25 answers 10.
    const int old = st.bar.pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = static_cast<int>(pos);
    setInfo(st, static_cast<WPARAM>(redrawNow), &si);
    return old;
}

LRESULT setRange(ScrollBarControl& st, WPARAM minPos, LPARAM maxPos, bool redrawNow) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    // The cast to int keeps the sign of a negative limit that was widened to WPARAM: -5 comes back
    // as -5.
    si.nMin = static_cast<int>(minPos);
    si.nMax = static_cast<int>(maxPos);
    setInfo(st, redrawNow ? 1 : 0, &si);
    return 1;
}

LRESULT getRange(const ScrollBarControl& st, WPARAM minOut, LPARAM maxOut) {
    // Either pointer may be null; that limit is then left out.
    if (int* lo = reinterpret_cast<int*>(minOut))
        *lo = st.bar.min;
    if (int* hi = reinterpret_cast<int*>(maxOut))
        *hi = st.bar.max;
    return 1;
}

LRESULT getInfo(const ScrollBarControl& st, SCROLLINFO* info) {
    // fMask is the caller's choice of fields, so a mask that asks for none of them fails and
    // leaves the record untouched.
    if (!info || !(info->fMask & SIF_ALL))
        return FALSE;
    getScrollState(st.bar, *info);
    return TRUE;
}

LRESULT enableArrows(ScrollBarControl& st, WPARAM arrows) {
    const UINT now = static_cast<UINT>(arrows) & ESB_DISABLE_BOTH;
    // Answers TRUE only for a real change: disabling both arrows of an enabled bar twice answers
    // TRUE, then FALSE without a repaint.
    const bool changed = now != st.bar.disabled;
    st.bar.disabled = now;
    if (changed)
        redraw(st, false);
    return changed ? TRUE : FALSE;
}

void onFocus(ScrollBarControl& st, bool gained) {
    st.focused = gained;
    redraw(st, false);
}

LRESULT handle(ScrollBarControl& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the erase as done, since paint fills the window itself and erasing first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(st); return 0;
    case WM_SIZE: redraw(st, false); return 0;
    case WM_ENABLE: redraw(st, false); return 0;
    case WM_SETFOCUS: onFocus(st, true); return 0;
    case WM_KILLFOCUS: onFocus(st, false); return 0;
    case WM_GETDLGCODE: return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treating it as a press keeps
    // fast clicking on an arrow from losing every other step.
    case WM_LBUTTONDBLCLK: onButtonDown(st, lParam); return 0;
    case WM_KEYDOWN: onKeyDown(st, wParam); return 0;
    case WM_SETCURSOR:
        if (sizeBox(st)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        // A plain bar goes on to DefWindowProc, which sets the class's arrow cursor.
        break;
    case SBM_SETPOS: return setPos(st, wParam, lParam);
    case SBM_GETPOS: return st.bar.pos;
    case SBM_SETRANGE: return setRange(st, wParam, lParam, false);
    case SBM_SETRANGEREDRAW: return setRange(st, wParam, lParam, true);
    case SBM_GETRANGE: return getRange(st, wParam, lParam);
    case SBM_ENABLE_ARROWS: return enableArrows(st, wParam);
    case SBM_SETSCROLLINFO: return setInfo(st, wParam, reinterpret_cast<const SCROLLINFO*>(lParam));
    case SBM_GETSCROLLINFO: return getInfo(st, reinterpret_cast<SCROLLINFO*>(lParam));
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT scrollBarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<ScrollBarControl>(hwnd, message, wParam, lParam, &handle);
}

void registerScrollBarClass() {
    registerControlClass("SCROLLBAR", &scrollBarWindowProc, LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace win
