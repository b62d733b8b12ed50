// The tool record the tooltip context and its tip windows exchange (the
// common controls' tool information), its extended form's extra record,
// and the tooltip messages both understand.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/WinTypes.h"

namespace win {
class CCmdTarget;
}

namespace VNT {

constexpr win::UINT STK_TTM_ACTIVATE = 0x401;
constexpr win::UINT STK_TTM_SETDELAYTIME = 0x403;
constexpr win::UINT STK_TTM_ADDTOOL = 0x404;
constexpr win::UINT STK_TTM_DELTOOL = 0x405;
constexpr win::UINT STK_TTM_RELAYEVENT = 0x407;
constexpr win::UINT STK_TTM_UPDATETIPTEXT = 0x40C;
constexpr win::UINT STK_TTM_WINDOWFROMPOINT = 0x410;
constexpr win::UINT STK_TTM_SETTIPBKCOLOR = 0x413;
constexpr win::UINT STK_TTM_SETTIPTEXTCOLOR = 0x414;
constexpr win::UINT STK_TTM_SETMAXTIPWIDTH = 0x418;
constexpr win::UINT STK_TTM_SETMARGIN = 0x41A;
constexpr win::UINT STK_TTM_SETTITLE = 0x420;
// The toolkit's own: the image to show (sent to the tip window), and the
// question a child answers with 1 when its parent counts as the window
// under the mouse.
constexpr win::UINT STK_TTM_SETIMAGE = 0x2A49;
constexpr win::UINT STK_WM_TIPHITPARENT = 0x2A48;

// Delay kinds of the set-delay message.
constexpr win::WPARAM STK_TTDT_RESHOW = 1;
constexpr win::WPARAM STK_TTDT_AUTOPOP = 2;
constexpr win::WPARAM STK_TTDT_INITIAL = 3;

// Tool flags: the id is a window handle; the tip shows even when the
// owner is not active.
constexpr win::UINT STK_TTF_IDISHWND = 0x1;
constexpr win::UINT STK_TTF_ALWAYSTIP = 0x40000000;

// Tip-window styles.
constexpr win::DWORD STK_TTS_ALWAYSTIP = 0x1;
constexpr win::DWORD STK_TTS_NOPREFIX = 0x2;
constexpr win::DWORD STK_TTS_BALLOON = 0x40;
constexpr win::DWORD STK_TTS_LIGHTBORDER = 0x1000;
constexpr win::DWORD STK_TTS_NOSHADOW = 0x2000;

// The nominal sizes of the plain and the extended record.
constexpr win::UINT STK_TOOLINFO_SIZE = 40;
constexpr win::UINT STK_TOOLINFO_EX_SIZE = 44;

// A text asked of the tool's window when first needed.
inline char* STKTextCallback() { return reinterpret_cast<char*>(static_cast<std::intptr_t>(-1)); }

struct STKToolInfoExtra {
    win::CString title;
    win::CString description;
    win::CCmdTarget* control = nullptr;
    // The control's rectangle (client coordinates of the tool's window):
    // the tip opens below it instead of below the cursor. Empty: none.
    win::RECT rcControl{};
};

struct STKToolInfo {
    win::UINT cbSize = 0;
    win::UINT uFlags = 0;
    win::HWND hwnd = nullptr;
    win::UINT_PTR uId = 0;
    win::RECT rect{};
    win::HINSTANCE hinst = nullptr;
    char* lpszText = nullptr;
    win::LPARAM lParam = 0;
    STKToolInfoExtra* extra = nullptr;  // the extended form's extra record
};

// The get-display-info notification a tip sends a tool's window for a text
// left to be asked for: the answer is a text pointer, the text in szText,
// or a string resource id (0xFFFF or less) in lpszText.
constexpr win::UINT STK_TTN_GETDISPINFO = static_cast<win::UINT>(-520);
struct STKToolTipDispInfo {
    win::NMHDR hdr;
    char* lpszText = nullptr;
    char szText[80] = {};
    win::HINSTANCE hinst = nullptr;
    win::UINT uFlags = 0;
    win::LPARAM lParam = 0;
};

}  // namespace VNT
