// Styles, messages, records and notifications of the up-down control
// (UPDOWN_CLASS).
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/window/WindowConstants.h"

namespace win {

constexpr const char* UPDOWN_CLASS = "msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr int UD_MAXVAL = 0x7fff;
constexpr int UD_MINVAL = -UD_MAXVAL;

constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam MAKELPARAM(upper, lower), 16-bit
constexpr UINT UDM_GETRANGE = WM_USER + 102;  // answers MAKELPARAM(upper, lower)
constexpr UINT UDM_SETPOS = WM_USER + 103;    // lParam LOWORD: position; answers the old one
constexpr UINT UDM_GETPOS = WM_USER + 104;    // HIWORD non-zero: the buddy's text is no number
constexpr UINT UDM_SETBUDDY = WM_USER + 105;  // wParam HWND; answers the old buddy
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;  // wParam count, lParam UDACCEL*
constexpr UINT UDM_GETACCEL = WM_USER + 108;  // answers the count, fills up to wParam entries
constexpr UINT UDM_SETBASE = WM_USER + 109;   // 10 or 16; answers the old base, 0 when refused
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam lower, lParam upper
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam int* lower, lParam int* upper
constexpr UINT UDM_SETPOS32 = WM_USER + 113;    // lParam position
constexpr UINT UDM_GETPOS32 = WM_USER + 114;    // lParam BOOL* error

// After `nSec` seconds of holding a button, a step is `nInc`.
struct UDACCEL {
    UINT nSec = 0;
    UINT nInc = 0;
};

// UDN_DELTAPOS: iDelta is the step proposed from iPos; a non-zero answer
// keeps the position. The parent may change iDelta.
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

}  // namespace win
