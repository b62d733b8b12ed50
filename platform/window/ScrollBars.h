// Scroll bars: the bars a WS_VSCROLL or WS_HSCROLL window keeps in its
// frame, and the calls that set and read them. The SCROLLBAR control of the
// controls' library (SB_CTL) keeps its own bar and answers the same calls
// through its SBM_ messages; the geometry, drawing and tracking of a bar are
// shared here so both look and behave alike.
//
// Values: a bar holds nMin..nMax, a page nPage and a position nPos that
// stays within nMin..nMax - max(nPage - 1, 0). SetScrollInfo clamps as it
// stores: nMax below nMin becomes nMin, a page larger than the range
// becomes the range (nMax - nMin + 1), and the position is pulled inside.
//
// Tracking (a press on a bar): an arrow sends SB_LINEUP/SB_LINEDOWN at once,
// again after 350 ms while held, then every 50 ms (timers of the window's
// thread, so the headless screen's virtual clock drives them); a press on the
// track sends SB_PAGEUP/SB_PAGEDOWN the same way, stopping once the thumb
// reaches the pointer; the thumb sends SB_THUMBTRACK with each move of the
// pointer and SB_THUMBPOSITION once at release. Every press ends with
// SB_ENDSCROLL. The owner moves the bar itself (SetScrollPos) on the
// requests it honours; the bar only draws the dragged thumb where the
// pointer holds it.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// Scroll-bar requests (LOWORD(wParam) of WM_HSCROLL and WM_VSCROLL).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

// Which bar a call means.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// SCROLLINFO fields.
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// EnableScrollBar's arrows.
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_UP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_DOWN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// With bar SB_CTL the window is a SCROLLBAR control and the call becomes
// its SBM_ message. SetScrollInfo answers the new position; a redraw
// repaints the bar. A window bar hidden by an empty range shows again when
// it gets a range (and hides when the range becomes empty), unless
// SIF_DISABLENOSCROLL keeps it shown disabled.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // answers the old position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
// The greatest position the bar takes (its maximum less the page).
int scrollLimit(HWND hwnd, int bar);
// Adds or removes WS_VSCROLL/WS_HSCROLL (a control shows or hides itself).
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// The shared bar, for the SCROLLBAR control.
struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabled = ESB_ENABLE_BOTH;  // ESB_ arrows disabled
    bool tracking = false;            // the thumb is being dragged
    int pressedPart = 0;              // the part drawn pushed (ScrollPart)
};

enum ScrollPart { SP_NONE = 0, SP_ARROW_UP, SP_PAGE_UP, SP_THUMB, SP_PAGE_DOWN, SP_ARROW_DOWN };

// Stores the fields of `info` into the bar with the clamping above; answers
// the new position.
int setScrollState(ScrollBarState& bar, const SCROLLINFO& info);
void getScrollState(const ScrollBarState& bar, SCROLLINFO& info);
// The greatest position the bar takes.
int maxScrollPos(const ScrollBarState& bar);

// Geometry within the rectangle `r` of a bar (vertical or not): the thumb's
// extent along the bar (first, last); empty (0, 0) when the bar has no
// room or no range for a thumb.
struct ThumbSpan {
    int start = 0;
    int end = 0;
};
ThumbSpan thumbSpan(const ScrollBarState& bar, const RECT& r, bool vertical);
ScrollPart scrollPartAt(const ScrollBarState& bar, const RECT& r, bool vertical, POINT p);
// Draws the bar in the classic look into `dc` (window or client
// coordinates as `r` is). `track` fills the track (null: the system's
// dither of the face and highlight colours); `enabled` false greys it.
void drawScrollBar(HDC dc, const ScrollBarState& bar, const RECT& r, bool vertical, bool enabled, HBRUSH track);
// The brush of the track when nobody chooses one.
HBRUSH defaultScrollTrackBrush();

// Tracks a press at `p` (coordinates of `r`) on the bar until release,
// sending `message` (WM_VSCROLL or WM_HSCROLL) with lParam `control` to
// `owner`. `repaint` redraws the bar; `toBar` maps a screen point into the
// bar's coordinates. The bar's record may be edited by the owner's
// handlers (SetScrollPos) while this runs: `fetch` answers it afresh (null
// when the bar's window is gone, which ends the tracking).
struct ScrollBarTracking {
    HWND captureWindow = nullptr;
    HWND owner = nullptr;
    UINT message = WM_VSCROLL;
    HWND control = nullptr;
    bool vertical = true;
    ScrollBarState* (*fetch)(void* context) = nullptr;
    void (*repaint)(void* context) = nullptr;
    RECT (*rectOf)(void* context) = nullptr;  // the bar's rectangle now, in its coordinates
    POINT (*toBar)(void* context, POINT screen) = nullptr;
    void* context = nullptr;
};
void trackScrollBar(const ScrollBarTracking& t, POINT start);

// The delays of an arrow or page held down.
constexpr UINT kScrollFirstDelay = 350;
constexpr UINT kScrollRepeatDelay = 50;

}  // namespace win
