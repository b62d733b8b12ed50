// The multiple-document client: the MDICLIENT window class, which keeps the
// child windows of a frame, and the default procedures of that frame and of
// its children.
//
// Children are numbered from the client's first child id upward in creation
// order; when a child goes, the child holding the highest id takes over its
// id, so the ids stay a run without gaps that a window list can walk.
//
// Activation (WM_MDIACTIVATE to the client, or any way a child becomes
// active): the old child gets WM_NCACTIVATE (FALSE) and WM_MDIACTIVATE, then
// the new one is raised and gets WM_NCACTIVATE (TRUE) and WM_MDIACTIVATE,
// and the focus when its frame is active. Both WM_MDIACTIVATE carry the
// child losing activation in wParam and the one gaining it in lParam. While
// a child is maximised, activating another restores the old one and
// maximises the new one. A child destroyed while it is being activated or
// deactivated leaves the client with another valid active child or none.
//
// A maximised child's window is placed so that its client area covers the
// client's: its caption and borders lie outside and are not seen. Its
// WM_SIZE carries SIZE_MAXIMIZED and the client's full size.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;

// WM_MDITILE's kinds (WM_MDICASCADE takes MDITILE_SKIPDISABLED too).
constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;

// A client created with this style lets children keep the styles they ask
// for; otherwise every child gets a caption, a system menu, a sizing border
// and the minimise and maximise boxes.
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;

// System commands of children.
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;

// The class name.
constexpr const char* MDICLIENT_CLASS = "MDICLIENT";

// The client's creation parameter (CREATESTRUCT's lpCreateParams).
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu = nullptr;  // the menu the window list is appended to
    UINT idFirstChild = 0;
};

// WM_MDICREATE's lParam; the child's CREATESTRUCT carries it as
// lpCreateParams. CW_USEDEFAULT places and sizes the child in the cascade.
struct MDICREATESTRUCT {
    const char* szClass = nullptr;
    const char* szTitle = nullptr;
    HINSTANCE hOwner = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    LPARAM lParam = 0;
};

// Registers the class once; later calls do nothing.
void RegisterMdiClientClass();

// The default procedures: a frame's (with its client window) and a child's.
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// Ctrl+F4 closes the active child (WM_SYSCOMMAND SC_CLOSE), Ctrl+F6 and
// Ctrl+Tab activate the next child, with Shift the previous one
// (SC_NEXTWINDOW / SC_PREVWINDOW). Answers whether the message was used.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg);

}  // namespace win
