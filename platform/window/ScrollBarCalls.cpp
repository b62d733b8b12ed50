// SetScrollInfo and its kin: the frame's bars of a window, or a SCROLLBAR
// control's own bar through its SBM_ messages.
#include "platform/window/Messaging.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

namespace win {

namespace {

// The SCROLLBAR control's messages (its class lives in the controls'
// library, which names them SBM_*).
constexpr UINT kSetPos = 0x00E0;
constexpr UINT kGetPos = 0x00E1;
constexpr UINT kSetRange = 0x00E2;
constexpr UINT kGetRange = 0x00E3;
constexpr UINT kEnableArrows = 0x00E4;
constexpr UINT kSetRangeRedraw = 0x00E6;
constexpr UINT kSetScrollInfo = 0x00E9;
constexpr UINT kGetScrollInfo = 0x00EA;

// The result points into the Window itself, so it must not be kept across anything that may
// destroy the window. SB_BOTH and unknown values give null, which the callers use as their check
// of the bar argument.
ScrollBarState* frameBar(Window* w, int bar) {
    if (!w)
        return nullptr;
    if (bar == SB_VERT)
        return &w->vbar;
    if (bar == SB_HORZ)
        return &w->hbar;
    return nullptr;
}

// Whatever is neither SB_VERT nor SB_HORZ yields both styles, so callers have to reject bad values
// first.
DWORD styleOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL; }

// Adds or removes the bars' styles; the frame is recomputed when they
// change.
bool showFrameBars(HWND hwnd, DWORD bits, bool show) {
    Window* w = lookup(hwnd);
    if (!w)
        return false;
    const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style)
        return true;
    // Stored before SetWindowPos, because the frame is recomputed from the new style. That call
    // can run the window's own message handlers, so w is not touched after it.
    w->style = style;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// What a frame bar shows: everything its drawing reads.
struct FrameBarLook {
    DWORD style = 0;
    RECT rect{};
    bool range = false;
    UINT disabled = 0;
    int pressed = 0;
    ThumbSpan thumb;

    bool operator==(const FrameBarLook& o) const {
        return style == o.style && rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
               rect.bottom == o.rect.bottom && range == o.range && disabled == o.disabled && pressed == o.pressed &&
               thumb.start == o.thumb.start && thumb.end == o.thumb.end;
    }
};

FrameBarLook frameBarLook(const Window* w, int bar, const ScrollBarState& state) {
    FrameBarLook look;
    look.style = w->style;
    look.rect = nonClientScrollRect(w, bar);
    // The same test decides in drawScrollBar whether the arrows are live and a thumb is drawn.
    look.range = maxScrollPos(state) > state.min;
    look.disabled = state.disabled;
    look.pressed = state.pressedPart;
    look.thumb = thumbSpan(state, look.rect, bar == SB_VERT);
    return look;
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (!info)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(
            SendMessage(hwnd, kSetScrollInfo, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
    Window* w = lookup(hwnd);
    ScrollBarState* state = frameBar(w, bar);
    if (!state)
        return 0;
    // Taken before the state changes, for the comparison at the end that decides on repainting.
    const FrameBarLook before = frameBarLook(w, bar, *state);
    const int pos = setScrollState(*state, *info);
    // A change of position alone never shows or hides a bar. With range 0..99 and page 100 the
    // highest position is 0, equal to the minimum, so the bar is not needed and hides; with
    // SIF_DISABLENOSCROLL its style is left as it is.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // A bar that has nothing to scroll hides, unless the caller keeps
        // it shown (disabled) with SIF_DISABLENOSCROLL.
        const bool needed = maxScrollPos(*state) > state->min;
        if (needed || !(info->fMask & SIF_DISABLENOSCROLL))
            showFrameBars(hwnd, styleOf(bar), needed);
    }
    // Only a bar that looks different is drawn again (a scroll of a long
    // list moves the thumb a pixel now and then).
    w = lookup(hwnd);
    // Looked up again because the frame change may have run code that destroyed the window;
    // frameBar accepts the null and the repaint is then skipped.
    state = frameBar(w, bar);
    if (redraw && state && !(frameBarLook(w, bar, *state) == before))
        paintNonClientScrollBars(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    // A request that names none of the SIF_ALL fields fails before anything is looked up or sent.
    if (!info || !(info->fMask & SIF_ALL))
        return FALSE;
    if (bar == SB_CTL)
        return SendMessage(hwnd, kGetScrollInfo, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    const ScrollBarState* state = frameBar(lookup(hwnd), bar);
    if (!state)
        return FALSE;
    getScrollState(*state, *info);
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, kSetPos, static_cast<WPARAM>(pos), redraw));
    const ScrollBarState* state = frameBar(lookup(hwnd), bar);
    if (!state)
        return 0;
    // Read first, since SetScrollInfo answers the new, clamped position while this call answers
    // the previous one.
    const int old = state->pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, kGetPos, 0, 0));
    const ScrollBarState* state = frameBar(lookup(hwnd), bar);
    return state ? state->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (bar == SB_CTL)
        return SendMessage(hwnd, redraw ? kSetRangeRedraw : kSetRange, static_cast<WPARAM>(minPos),
                           static_cast<LPARAM>(maxPos)) != 0
                   ? TRUE
                   : FALSE;
    // Checked here because SetScrollInfo answers a position, and its 0 for failure looks the same
    // as a bar at 0.
    if (!frameBar(lookup(hwnd), bar))
        return FALSE;
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    // The shared path also clamps the position into the new range and shows or hides the bar to
    // suit it.
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    if (!minPos || !maxPos)
        return FALSE;
    if (bar == SB_CTL)
        return SendMessage(hwnd, kGetRange, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos)) ? TRUE
                                                                                                                : FALSE;
    const ScrollBarState* state = frameBar(lookup(hwnd), bar);
    if (!state)
        return FALSE;
    *minPos = state->min;
    *maxPos = state->max;
    return TRUE;
}

// The highest position the bar can take, or 0 when its values cannot be read. Going through
// GetScrollInfo makes it serve SB_CTL as well. With range 0..99 and page 10 it gives 99 - 9 = 90.
int scrollLimit(HWND hwnd, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(hwnd, bar, &si))
        return 0;
    ScrollBarState state;
    state.min = si.nMin;
    state.max = si.nMax;
    state.page = si.nPage;
    return maxScrollPos(state);
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    // ShowWindow answers whether the window was visible before, so the comma operator drops that
    // and reports success.
    if (bar == SB_CTL)
        return IsWindow(hwnd) ? (ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE) : FALSE;
    // Needed because styleOf would turn an unknown value into both styles.
    if (bar != SB_VERT && bar != SB_HORZ && bar != SB_BOTH)
        return FALSE;
    return showFrameBars(hwnd, styleOf(bar), show != 0) ? TRUE : FALSE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == static_cast<UINT>(SB_CTL))
        return SendMessage(hwnd, kEnableArrows, arrows, 0) ? TRUE : FALSE;
    Window* w = lookup(hwnd);
    // SB_CTL has been dealt with above, so what passes is SB_HORZ, SB_VERT or SB_BOTH.
    if (!w || bar > static_cast<UINT>(SB_BOTH))
        return FALSE;
    bool changed = false;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != static_cast<UINT>(SB_BOTH) && bar != static_cast<UINT>(b))
            continue;
        ScrollBarState* state = frameBar(w, b);
        // Compared before the assignment below overwrites the old flags. The result is FALSE when
        // the arrows were already as asked, though the bars are painted in either case.
        changed = changed || state->disabled != (arrows & ESB_DISABLE_BOTH);
        state->disabled = arrows & ESB_DISABLE_BOTH;
    }
    paintNonClientScrollBars(hwnd);
    return changed ? TRUE : FALSE;
}

}  // namespace win
