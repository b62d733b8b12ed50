// Windows: classes, creation and destruction, the tree, geometry, z-order,
// visibility, long values, text, properties and window regions.
//
// Message orders (each message is sent synchronously, in this order):
//
// CreateWindowEx of a top-level (WS_POPUP or no WS_CHILD):
//   (WH_CBT hooks with HCBT_CREATEWND before anything), WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
//   WM_SIZE, WM_MOVE, then with WS_VISIBLE the ShowWindow(SW_SHOW) order below.
// CreateWindowEx of a child:
//   WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
//   WM_PARENTNOTIFY (WM_CREATE) to the parent unless WS_EX_NOPARENTNOTIFY,
//   then with WS_VISIBLE the ShowWindow(SW_SHOW) order below.
//   WM_NCCREATE answering FALSE or WM_CREATE answering -1 destroys the window
//   (WM_DESTROY only after WM_CREATE, then WM_NCDESTROY) and creation fails.
// ShowWindow (state changes only):
//   WM_SHOWWINDOW, then the SetWindowPos order with SWP_SHOWWINDOW or
//   SWP_HIDEWINDOW; SW_SHOW and SW_SHOWNORMAL activate a top-level.
// SetWindowPos:
//   WM_WINDOWPOSCHANGING (unless SWP_NOSENDCHANGING; the handler may change
//   the WINDOWPOS), WM_NCCALCSIZE when the size changes or SWP_FRAMECHANGED,
//   the change itself, the activation order when a shown top-level is
//   activated, focus and activation leaving a hidden window, then
//   WM_WINDOWPOSCHANGED, whose default handling sends WM_MOVE when the client
//   area moved and then WM_SIZE when it changed size.
// Activation (the old active window, then the new one):
//   old: WM_NCACTIVATE (FALSE), WM_ACTIVATE (WA_INACTIVE), WM_ACTIVATEAPP
//   (FALSE) when nothing becomes active;
//   new: WM_ACTIVATEAPP (TRUE) when nothing was active, WM_NCACTIVATE (TRUE),
//   WM_ACTIVATE (WA_ACTIVE or WA_CLICKACTIVE), whose default handling sets
//   the focus on the window (WM_KILLFOCUS to the old focus, WM_SETFOCUS);
//   a focus left in a window that is no longer active gets WM_KILLFOCUS.
//   A click on an inactive top-level raises it (SetWindowPos, HWND_TOP)
//   before activating it.
// SetFocus: activation of the window's top-level when it is not active,
//   WM_KILLFOCUS to the old focus (GetFocus already answers the new one),
//   WM_SETFOCUS to the new one unless a WM_KILLFOCUS handler moved the
//   focus elsewhere.
// EnableWindow (FALSE): WM_CANCELMODE (whose default handling releases a
//   capture the window holds), WM_KILLFOCUS when the focus was inside it,
//   WM_ENABLE (FALSE).
// SetParent of a visible window: the SetWindowPos orders of hiding it and of
//   showing it again on top of its new siblings (no WM_SHOWWINDOW).
// SetCapture / ReleaseCapture: WM_CAPTURECHANGED to the window losing it,
//   after the capture has moved (lParam the new holder).
// DestroyWindow:
//   owned top-levels are destroyed first; a visible window is hidden
//   (SetWindowPos order, SWP_HIDEWINDOW: an active top-level hands the
//   activation to its owner or the highest other visible top-level, whose
//   activation takes the focus; a child holding the focus gives it to its
//   parent); capture inside the tree is released
//   (WM_CAPTURECHANGED); WM_PARENTNOTIFY (WM_DESTROY) to the parent unless
//   WS_EX_NOPARENTNOTIFY; WM_DESTROY to the window, then to its children,
//   parents before children, top of the z-order first; WM_NCDESTROY children
//   first, the window last. After its WM_NCDESTROY a handle is stale: its
//   timers, properties and queued messages are gone.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>

namespace win {

class BandRegion;

struct WNDCLASSEX {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

// The older class record, without the small icon.
struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Flags the core adds to WM_WINDOWPOSCHANGED when the client area kept its
// size or place.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

// Fails for a name already registered (names ignore case).
ATOM RegisterClassEx(const WNDCLASSEX* wc);
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out);
// Fails while windows of the class exist.
BOOL UnregisterClass(const char* className, HINSTANCE instance);
BOOL GetClassInfoEx(HINSTANCE instance, const char* className, WNDCLASSEX* out);
int GetClassName(HWND hwnd, char* buffer, int size);

constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCLP_HICONSM = -34;
// Values of the window's class; setting one changes it for every window of
// the class.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
// Every window here takes text as UTF-8 through the narrow calls.
BOOL IsWindowUnicode(HWND hwnd);

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDesktopWindow();
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
// SW_MINIMIZE and the like keep the window's normal rectangle; a minimized
// top-level moves to (-32000, -32000), a maximized one fills the work area
// (a child its parent's client area). WM_SIZE then carries SIZE_MINIMIZED or
// SIZE_MAXIMIZED.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// The record callers store as 44 bytes: every field is 32-bit.
struct WINDOWPLACEMENT {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;  // work-area coordinates for top-levels
};
static_assert(sizeof(WINDOWPLACEMENT) == 44, "WINDOWPLACEMENT is stored as 44 bytes");
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Fails for a record whose length is not 44.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

// Deferred positions: applied in order, each as SetWindowPos, by
// EndDeferWindowPos. A failing DeferWindowPos frees the set and answers null.
struct HDWP__;
using HDWP = HDWP__*;
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP set, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP set);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // answers whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);

BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
std::string windowText(HWND hwnd);

BOOL SetProp(HWND hwnd, const char* name, HANDLE value);
HANDLE GetProp(HWND hwnd, const char* name);
HANDLE RemoveProp(HWND hwnd, const char* name);

// The window keeps its own copy of the region (window coordinates); null
// removes it.
int SetWindowRgn(HWND hwnd, const BandRegion* region, BOOL redraw);
// Copies the window region; false when the window has none.
bool getWindowRegion(HWND hwnd, BandRegion* out);

// The deepest visible, enabled window under the point that does not answer
// HTTRANSPARENT (WM_NCHITTEST is sent).
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);

// Makes the window a native island: another renderer owns its pixels, the
// back end gives it a native child of its top-level, and the core keeps
// the island's shape equal to its visible part.
BOOL makeIsland(HWND hwnd);
// TRUE for a window made a native island.
BOOL isIsland(HWND hwnd);

}  // namespace win
