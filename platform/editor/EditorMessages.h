// The code editor's messages, notifications and records. The numbers are
// the editor window's contract with its callers (studio/panes/ScriptEditorCtrl.h
// wraps them one member function each); CodeEditWindow.h makes the window.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/window/WinTypes.h"

#include <cstddef>

namespace win {

// The class the editor's windows are made of.
constexpr const char* kCodeEditClass = "VantorCodeEdit";

enum CodeEditMessage : UINT {
    CE_ADDTEXT = 2001,
    CE_CLEARALL = 2004,
    CE_GETLENGTH = 2006,
    CE_GETCURRENTPOS = 2008,
    CE_GETSTYLEAT = 2010,
    CE_REDO = 2011,
    CE_SETUNDOCOLLECTION = 2012,
    CE_SELECTALL = 2013,
    CE_SETSAVEPOINT = 2014,
    CE_CANREDO = 2016,
    CE_GOTOLINE = 2024,
    CE_GOTOPOS = 2025,
    CE_MARKERDEFINE = 2040,
    CE_MARKERSETFORE = 2041,
    CE_MARKERSETBACK = 2042,
    CE_MARKERADD = 2043,
    CE_MARKERDELETE = 2044,
    CE_MARKERGET = 2046,
    CE_MARKERNEXT = 2047,
    CE_MARKERPREVIOUS = 2048,
    CE_STYLECLEARALL = 2050,
    CE_STYLESETFORE = 2051,
    CE_STYLESETBACK = 2052,
    CE_STYLESETBOLD = 2053,
    CE_STYLESETSIZE = 2055,
    CE_STYLESETFONT = 2056,
    CE_AUTOCSHOW = 2100,
    CE_AUTOCSETSEPARATOR = 2106,
    CE_GETCOLUMN = 2129,
    CE_GETSELECTIONSTART = 2143,
    CE_GETSELECTIONEND = 2145,
    CE_FINDTEXT = 2150,
    CE_FORMATRANGE = 2151,
    CE_GETMODIFY = 2159,
    CE_SETSEL = 2160,
    CE_GETSELTEXT = 2161,
    CE_GETTEXTRANGE = 2162,
    CE_HIDESELECTION = 2163,
    CE_POINTXFROMPOSITION = 2164,
    CE_POINTYFROMPOSITION = 2165,
    CE_LINEFROMPOSITION = 2166,
    CE_REPLACESEL = 2170,
    CE_SETREADONLY = 2171,
    CE_CANPASTE = 2173,
    CE_CANUNDO = 2174,
    CE_EMPTYUNDOBUFFER = 2175,
    CE_UNDO = 2176,
    CE_CUT = 2177,
    CE_COPY = 2178,
    CE_PASTE = 2179,
    CE_CLEAR = 2180,
    CE_SETTEXT = 2181,
    CE_GETTEXT = 2182,
    CE_GETTEXTLENGTH = 2183,
    CE_GETDIRECTFUNCTION = 2184,
    CE_GETDIRECTPOINTER = 2185,
    CE_GETOVERTYPE = 2187,
    CE_GETTARGETSTART = 2191,
    CE_GETTARGETEND = 2193,
    CE_SEARCHINTARGET = 2197,
    CE_SETSEARCHFLAGS = 2198,
    CE_CALLTIPSHOW = 2200,
    CE_CALLTIPCANCEL = 2201,
    CE_CALLTIPACTIVE = 2202,
    CE_GETFOLDLEVEL = 2223,
    CE_GETFOLDEXPANDED = 2230,
    CE_TOGGLEFOLD = 2231,
    CE_SETMARGINTYPEN = 2240,
    CE_GETMARGINTYPEN = 2241,
    CE_SETMARGINWIDTHN = 2242,
    CE_GETMARGINWIDTHN = 2243,
    CE_SETMARGINMASKN = 2244,
    CE_GETMARGINMASKN = 2245,
    CE_SETMARGINSENSITIVEN = 2246,
    CE_GETMARGINSENSITIVEN = 2247,
    CE_GETREADONLY = 2140,
    CE_SETMOUSEDWELLTIME = 2264,
    CE_TARGETFROMSELECTION = 2287,
    CE_CANCEL = 2325,
    CE_SETLEXER = 4001,
    CE_SETPROPERTY = 4004,
    CE_SETKEYWORDS = 4005,
};

// Notifications (WM_NOTIFY, code in the header).
enum CodeEditNotify : UINT {
    CEN_STYLENEEDED = 2000,
    CEN_CHARADDED = 2001,
    CEN_SAVEPOINTREACHED = 2002,
    CEN_SAVEPOINTLEFT = 2003,
    CEN_MODIFYATTEMPTRO = 2004,
    CEN_KEY = 2005,
    CEN_DOUBLECLICK = 2006,
    CEN_UPDATEUI = 2007,
    CEN_MODIFIED = 2008,
    CEN_MACRORECORD = 2009,
    CEN_MARGINCLICK = 2010,
    CEN_NEEDSHOWN = 2011,
    CEN_PAINTED = 2013,
    CEN_USERLISTSELECTION = 2014,
    CEN_DWELLSTART = 2016,
    CEN_DWELLEND = 2017,
    CEN_ZOOM = 2018,
    CEN_HOTSPOTCLICK = 2019,
    CEN_HOTSPOTDOUBLECLICK = 2020,
    CEN_CALLTIPCLICK = 2021,
    CEN_AUTOCSELECTION = 2022,
};

// Command notifications (WM_COMMAND, high word of wParam).
constexpr WORD CEEN_KILLFOCUS = 256;
constexpr WORD CEEN_SETFOCUS = 512;
constexpr WORD CEEN_CHANGE = 768;

// Modification types of CEN_MODIFIED.
constexpr int CE_MOD_INSERTTEXT = 0x1;
constexpr int CE_MOD_DELETETEXT = 0x2;

// Search flags.
constexpr int CEFIND_WHOLEWORD = 2;
constexpr int CEFIND_MATCHCASE = 4;
constexpr int CEFIND_REGEXP = 1 << 21;

// Margin types and marker symbols.
constexpr int CE_MARGIN_SYMBOL = 0;
constexpr int CE_MARGIN_NUMBER = 1;
constexpr int CE_MARK_CIRCLE = 0;
constexpr int CE_MARK_EMPTY = 5;
constexpr int CE_MARK_MINUS = 7;
constexpr int CE_MARK_PLUS = 8;

// Folding markers and their mask.
constexpr int CE_MARKNUM_FOLDEREND = 25;
constexpr int CE_MARKNUM_FOLDEROPENMID = 26;
constexpr int CE_MARKNUM_FOLDERMIDTAIL = 27;
constexpr int CE_MARKNUM_FOLDERTAIL = 28;
constexpr int CE_MARKNUM_FOLDERSUB = 29;
constexpr int CE_MARKNUM_FOLDER = 30;
constexpr int CE_MARKNUM_FOLDEROPEN = 31;
constexpr unsigned CE_MASK_FOLDERS = 0xFE000000u;

constexpr int CE_STYLE_DEFAULT = 32;
constexpr int CE_LEXER_LUA = 15;

constexpr int CE_FOLDLEVELBASE = 0x400;
constexpr int CE_FOLDLEVELHEADERFLAG = 0x2000;
constexpr int CE_FOLDLEVELNUMBERMASK = 0x0FFF;

using CodeEditPosition = std::ptrdiff_t;

struct CodeEditCharRange {
    CodeEditPosition cpMin = 0;
    CodeEditPosition cpMax = 0;
};

// CE_FINDTEXT: chrg in (backwards when cpMin > cpMax), chrgText out.
struct CodeEditFindText {
    CodeEditCharRange chrg;
    const char* lpstrText = nullptr;
    CodeEditCharRange chrgText;
};

// CE_GETTEXTRANGE: the range's bytes and a zero into lpstrText, which
// holds at least cpMax - cpMin + 1 bytes.
struct CodeEditTextRange {
    CodeEditCharRange chrg;
    char* lpstrText = nullptr;
};

// CE_FORMATRANGE: draws (wParam non-zero) or measures the range into the
// page; answers the position after the last byte that fitted.
struct CodeEditRangeToFormat {
    HDC hdc = nullptr;
    HDC hdcTarget = nullptr;
    RECT rc{};
    RECT rcPage{};
    CodeEditCharRange chrg;
};

// The record of every WM_NOTIFY the editor sends.
struct CodeEditNotification {
    NMHDR nmhdr{};
    CodeEditPosition position = 0;
    int ch = 0;
    int modifiers = 0;
    int modificationType = 0;
    const char* text = nullptr;
    CodeEditPosition length = 0;
    CodeEditPosition linesAdded = 0;
    int line = 0;
    int margin = 0;
};

// The direct call: the same as sending the message to the window whose
// direct pointer is `instance`.
using CodeEditDirectFunction = LRESULT (*)(void* instance, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win
