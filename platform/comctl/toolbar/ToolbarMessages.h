// Styles, messages, records and notifications of the toolbar control
// (TOOLBARCLASSNAME).
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/window/WindowConstants.h"

namespace win {

constexpr const char* TOOLBARCLASSNAME = "ToolbarWindow32";

constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;

constexpr BYTE BTNS_BUTTON = 0x00;
constexpr BYTE BTNS_SEP = 0x01;
constexpr BYTE BTNS_CHECK = 0x02;
constexpr BYTE BTNS_GROUP = 0x04;
constexpr BYTE BTNS_CHECKGROUP = BTNS_GROUP | BTNS_CHECK;
constexpr BYTE BTNS_DROPDOWN = 0x08;
constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;

constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;  // wParam command, lParam LOWORD enable
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;   // wParam command, lParam LOWORD check
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_SETSTATE = WM_USER + 17;      // wParam command, lParam LOWORD state
constexpr UINT TB_GETSTATE = WM_USER + 18;      // answers the state, -1 for no such command
constexpr UINT TB_ADDBITMAP = WM_USER + 19;     // wParam count, lParam TBADDBITMAP*
constexpr UINT TB_ADDBUTTONS = WM_USER + 20;    // wParam count, lParam TBBUTTON*
constexpr UINT TB_INSERTBUTTON = WM_USER + 21;  // wParam index, lParam TBBUTTON*
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;  // wParam index
constexpr UINT TB_GETBUTTON = WM_USER + 23;     // wParam index, lParam TBBUTTON*
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;  // wParam index, lParam RECT*
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;  // lParam MAKELPARAM(cx, cy)
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;  // lParam MAKELPARAM(cx, cy)
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;  // the tip of TBSTYLE_TOOLTIPS, or null
constexpr UINT TB_GETHOTITEM = WM_USER + 71;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;  // lParam HIMAGELIST; answers the old one
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    BYTE bReserved[6] = {};
    ULONG_PTR dwData = 0;
    INT_PTR iString = 0;  // a text pointer, or -1 for none
};

// hInst null: nID is an HBITMAP; else the bitmap resource nID of hInst.
struct TBADDBITMAP {
    HINSTANCE hInst = nullptr;
    UINT_PTR nID = 0;
};

constexpr UINT TBN_DROPDOWN = static_cast<UINT>(-710);
struct NMTOOLBAR {
    NMHDR hdr;
    int iItem = 0;  // the command
    TBBUTTON tbButton;
    int cchText = 0;
    char* pszText = nullptr;
    RECT rcButton{};
};

}  // namespace win
