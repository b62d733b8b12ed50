// Styles, messages and text kinds of the status-bar control
// (STATUSCLASSNAME).
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/window/WindowConstants.h"

namespace win {

constexpr const char* STATUSCLASSNAME = "msctls_statusbar32";

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr DWORD SBT_TOOLTIPS = 0x0800;  // a style: parts with a tip text show it
// Placement styles the bar shares with the other common bars.
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;

constexpr UINT SB_SETTEXT = WM_USER + 1;        // wParam part | SBT_ kind, lParam text (or data)
constexpr UINT SB_GETTEXT = WM_USER + 2;        // answers MAKELONG(length, kind); data when owner-drawn
constexpr UINT SB_GETTEXTLENGTH = WM_USER + 3;  // answers MAKELONG(length, kind)
constexpr UINT SB_SETPARTS = WM_USER + 4;       // wParam count (1..256), lParam int right edges (-1: to the end)
constexpr UINT SB_GETPARTS = WM_USER + 6;       // wParam room, lParam int*; answers the count
constexpr UINT SB_GETBORDERS = WM_USER + 7;     // lParam int[3]: horizontal, vertical, between parts
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;   // wParam the least height inside the borders
constexpr UINT SB_SIMPLE = WM_USER + 9;         // wParam TRUE: one part with the simple text
constexpr UINT SB_GETRECT = WM_USER + 10;       // wParam part, lParam RECT*
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SETICON = WM_USER + 15;     // wParam part (or SB_SIMPLEID), lParam HICON
constexpr UINT SB_SETTIPTEXT = WM_USER + 16;  // wParam part, lParam text (SBT_TOOLTIPS)
constexpr UINT SB_GETTIPTEXT = WM_USER + 18;  // wParam MAKEWPARAM(part, buffer size), lParam buffer
constexpr UINT SB_GETICON = WM_USER + 20;

constexpr UINT SB_SIMPLEID = 0x00ff;  // the part of the simple text

constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_OWNERDRAW = 0x1000;

constexpr int kMaxStatusParts = 256;

}  // namespace win
