// Styles, messages, records and notifications of the tooltip class.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/CustomDraw.h"
#include "platform/window/WindowConstants.h"

#include <cstdint>

namespace win {

constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";

// Window styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // tips also while the tool's top-level is inactive
constexpr DWORD TTS_NOPREFIX = 0x02;   // "&" is shown instead of being dropped
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;  // rounded with a stem towards the tool

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;     // uId is a window: the tool is its whole client area
constexpr UINT TTF_CENTERTIP = 0x0002;    // centred below the tool instead of below the cursor
constexpr UINT TTF_SUBCLASS = 0x0010;     // the tip sees the tool window's mouse messages itself
constexpr UINT TTF_TRACK = 0x0020;        // shown and placed only by TTM_TRACKACTIVATE/TRACKPOSITION
constexpr UINT TTF_ABSOLUTE = 0x0080;     // a tracked tip's top-left is exactly the track position
constexpr UINT TTF_TRANSPARENT = 0x0100;  // the mouse passes through the tip to the window below
constexpr UINT TTF_DI_SETITEM = 0x8000;   // in a TTN_GETDISPINFO answer: keep the text

// The tool record. cbSize names the form: 40 bytes (to lpszText), 44 (with
// lParam) or 48 (with lpReserved); any other size is refused.
struct TOOLINFO {
    UINT cbSize = 0;
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    char* lpszText = nullptr;  // a text, LPSTR_TEXTCALLBACK, or a string id of hinst
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};
constexpr UINT TTTOOLINFO_V1_SIZE = 40;
constexpr UINT TTTOOLINFO_V2_SIZE = 44;
constexpr UINT TTTOOLINFO_V3_SIZE = 48;

inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(static_cast<std::intptr_t>(-1));

struct TTHITTESTINFO {
    HWND hwnd = nullptr;
    POINT pt{};  // client coordinates of hwnd
    TOOLINFO ti;
};

constexpr UINT TTM_ACTIVATE = WM_USER + 1;      // wParam on/off
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;  // wParam TTDT_*, LOWORD(lParam) ms (-1: default)
constexpr UINT TTM_ADDTOOL = WM_USER + 4;
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;  // lParam the MSG
constexpr UINT TTM_GETTOOLINFO = WM_USER + 8;
constexpr UINT TTM_SETTOOLINFO = WM_USER + 9;
constexpr UINT TTM_HITTEST = WM_USER + 10;
constexpr UINT TTM_GETTEXT = WM_USER + 11;  // wParam the buffer's size (0: 80), lParam TOOLINFO
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ENUMTOOLS = WM_USER + 14;
constexpr UINT TTM_GETCURRENTTOOL = WM_USER + 15;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;  // lParam a screen POINT
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;    // wParam on/off, lParam TOOLINFO
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;    // lParam MAKELPARAM(x, y), screen
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;  // lParam px (-1: one line); answers the old
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;  // lParam RECT of extra space per side
constexpr UINT TTM_GETMARGIN = WM_USER + 27;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_SETTITLE = WM_USER + 32;  // wParam icon (TTI_*), lParam the title

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

constexpr WPARAM TTI_NONE = 0;
constexpr WPARAM TTI_INFO = 1;
constexpr WPARAM TTI_WARNING = 2;
constexpr WPARAM TTI_ERROR = 3;
constexpr WPARAM TTI_INFO_LARGE = 4;
constexpr WPARAM TTI_WARNING_LARGE = 5;
constexpr WPARAM TTI_ERROR_LARGE = 6;
// Any larger value of TTM_SETTITLE's wParam is an HICON, drawn at 16 x 16
// (the caller keeps it alive while the title stands).

// Notifications, sent as WM_NOTIFY to the tool's window (hwnd).
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFO = TTN_FIRST;  // NMTTDISPINFO
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;  // nonzero answer: the receiver placed the tip
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The answer to TTN_GETDISPINFO: lpszText a text, or a string id of hinst
// (0xFFFF or less), or null with the text in szText.
struct NMTTDISPINFO {
    NMHDR hdr;
    char* lpszText = nullptr;
    char szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

// NM_CUSTOMDRAW of a tip, sent to the tool's window when the tip paints:
// CDDS_PREPAINT with the DC's font and text colour set and rc the text's
// box (CDRF_SKIPDEFAULT leaves the title and text to the receiver;
// CDRF_NEWFONT keeps the font it selected; the text colour it sets is
// used; CDRF_NOTIFYPOSTPAINT adds CDDS_POSTPAINT after the text).
struct NMTTCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    UINT uDrawFlags = 0;  // the DT_* flags the text is drawn with
};

}  // namespace win
