// Update regions and painting. WM_PAINT comes for a visible window with a
// non-empty update region (or an internal paint request); BeginPaint takes
// the region, erases it through WM_ERASEBKGND when asked, and clips drawing
// to the update region within the window's visible region.
//
// Invalidating a window without WS_CLIPCHILDREN invalidates its children
// under the area too (they are painted over by the parent, which is painted
// first). InvalidateRect, InvalidateRgn and RedrawWindow may be called from
// any thread; off the owner thread they take effect on the owner's next
// retrieval.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

namespace win {

class BandRegion;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, const BandRegion* region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, const BandRegion* region, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Copies the update region (client coordinates).
bool getUpdateRegion(HWND hwnd, BandRegion* out);

// A context on the window's client area clipped to its visible region
// (GetWindowDC: the whole window). Free with ReleaseDC.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
// GetDC(NULL) and GetDCEx of the desktop draw on the screen itself (over
// every window). Other windows' contexts are empty while a lock covers them,
// unless DCX_LOCKWINDOWUPDATE is given. The region (client or window
// coordinates) is excluded or intersected as the flags say.
HDC GetDCEx(HWND hwnd, const BandRegion* region, DWORD flags);
// One window (or the desktop) at a time: drawing into it and its children
// is discarded until the lock ends, and what was discarded is repainted then.
BOOL LockWindowUpdate(HWND hwnd);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// Moves the pixels of the scroll rectangle (client coordinates; null: the
// whole client area) by (dx, dy) within the clip rectangle, where the window
// shows; the pending update region there moves along. What the move
// uncovers is returned in update and updateRect and, with SW_INVALIDATE,
// invalidated (erased with SW_ERASE). SW_SCROLLCHILDREN moves the children
// that meet the scroll rectangle too. Answers the kind of the uncovered
// region.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, BandRegion* update,
                   RECT* updateRect, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// The visible part of a window (client coordinates) under Win32's clipping
// rules: ancestors' client areas, siblings above for WS_CLIPSIBLINGS,
// children for WS_CLIPCHILDREN.
bool getVisibleRegion(HWND hwnd, BandRegion* out);
// A native island's current shape (island window coordinates).
bool getIslandShape(HWND hwnd, BandRegion* out);
// The buffer of a window's top-level, or null before its first show.
const class PixelBuffer* topLevelSurface(HWND hwnd);

}  // namespace win
