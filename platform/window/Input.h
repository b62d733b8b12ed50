// Focus, activation, capture, keyboard state, the cursor, mouse tracking,
// the caret and accelerators.
//
// Mouse input is turned into messages when retrieved, in this order: the
// target is the capture holder or the window under the point (WM_NCHITTEST;
// an HTTRANSPARENT answer passes the point to the window below); WH_MOUSE
// hooks (a nonzero answer swallows it); for a button press on an inactive
// top-level, WM_MOUSEACTIVATE and activation (the ..EAT answers swallow the
// press); WM_SETCURSOR when no window holds the capture; then the mouse
// message itself. A second press of a button within the double-click time
// on the same window of a CS_DBLCLKS class, within 4 pixels, is a double
// click. Keys go to the focus window (or the active one) after WH_KEYBOARD
// hooks; keys pressed while Alt is held (without Ctrl) and F10 are system
// keys (WM_SYSKEYDOWN, lParam bit 29 set while Alt is down); bit 30 is set
// when the key was already down, bit 31 on release.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// A menu that tracks reads every key through a keyboard hook, ahead of
// the focus window: it says so here while it does (true while any of its
// bars tracks the keyboard).
void setMenuTakesKeys(bool takes);
// Whether a key pressed now would reach `hwnd` as typed: it has the
// keyboard focus, no menu takes the keys, and no key pressed earlier
// still waits in its thread's input. A view that reads the keyboard on a
// connection of its own (an embedded toolkit) asks this for each key
// press and, when the answer is no, hands the key to the program's input
// instead: keys keep the order they were typed in and go where the
// program sends them (an open menu, a dialog that just opened).
bool keyReachesAsTyped(HWND hwnd);

std::int16_t GetKeyState(int vk);
std::int16_t GetAsyncKeyState(int vk);

BOOL GetCursorPos(POINT* point);
// Moves the pointer; the move arrives as input.
BOOL SetCursorPos(int x, int y);
// Confines the pointer to the rectangle (screen coordinates); null frees it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
// Inverts (or, with FALSE, restores) the caption's active look through
// WM_NCACTIVATE; answers whether the caption looked active before.
BOOL FlashWindow(HWND hwnd, BOOL invert);
// Rings the desktop's bell; the type (MB_ICONHAND and the like) picks no
// other sound here.
BOOL MessageBeep(UINT type);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

// System cursors are the IDC_ numbers as handles.
inline HCURSOR const IDC_ARROW = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32512));
inline HCURSOR const IDC_IBEAM = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32513));
inline HCURSOR const IDC_WAIT = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32514));
inline HCURSOR const IDC_CROSS = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32515));
inline HCURSOR const IDC_SIZENWSE = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32642));
inline HCURSOR const IDC_SIZENESW = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32643));
inline HCURSOR const IDC_SIZEWE = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32644));
inline HCURSOR const IDC_SIZENS = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32645));
inline HCURSOR const IDC_SIZEALL = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32646));
inline HCURSOR const IDC_NO = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32648));
inline HCURSOR const IDC_HAND = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32649));
// Only the system cursors load without a module (others come from resources).
HCURSOR LoadCursor(HINSTANCE instance, HCURSOR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};
// WM_MOUSELEAVE is posted when the pointer leaves the window (or the
// window is no longer under it); WM_MOUSEHOVER when it rests within a
// 4 x 4 rectangle for the hover time (HOVER_DEFAULT: 400 ms).
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// The caret is one per thread. It blinks on the thread's clock and is drawn
// by inverting its rectangle in the window's buffer.
BOOL CreateCaret(HWND hwnd, void* bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies at most count entries; with a null destination answers how many
// the table has. 0 for a bad table.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// A key (FVIRTKEY entries, matching Shift, Ctrl and Alt exactly) or
// character matching an entry sends WM_COMMAND (high word 1) to the window;
// answers whether it did.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

// Message boxes: an answer the back end already has (on the headless screen
// one a test queued) comes first; else the box the controls library draws
// (setMessageBoxProvider) runs modally; without one the back end answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
using MessageBoxProvider = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void setMessageBoxProvider(MessageBoxProvider provider);

}  // namespace win
