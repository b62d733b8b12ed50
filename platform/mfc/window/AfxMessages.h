// The framework's own window messages and the records they carry, and the
// controls' messages and notification header (ControlMessages.h).
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/window/WindowConstants.h"

#include <cstdint>

namespace win {

class CWnd;

using INT_PTR = std::intptr_t;

// Marks a map entry whose message number is read from a variable (its
// address is kept in the entry's code and id).
constexpr UINT AFX_REGISTERED_ENTRY = 0xFFFFFFFF;

// Sent to a frame's bars and left-over pane by RepositionBars: lParam is an
// AFX_SIZEPARENTPARAMS whose rect each bar takes its part of.
constexpr UINT WM_SIZEPARENT = 0x0361;
// wParam a string id (0: the idle prompt) shown in the frame's status bar.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
// Sent at idle to frames and control bars: wParam is disable-if-no-handler.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
// Sent to a modal loop's owner while the loop waits: lParam the idle count.
constexpr UINT WM_KICKIDLE = 0x036A;
// Sent by a frame to every view inside it once its document is loaded.
constexpr UINT WM_INITIALUPDATE = 0x0364;
// Sent by a frame to the floating windows it owns when its activation
// changes: wParam FS_ flags; a window keeping its caption in step answers
// TRUE to FS_SYNCACTIVE.
constexpr UINT WM_FLOATSTATUS = 0x036D;
constexpr WPARAM FS_SHOW = 0x01;
constexpr WPARAM FS_HIDE = 0x02;
constexpr WPARAM FS_ACTIVATE = 0x04;
constexpr WPARAM FS_DEACTIVATE = 0x08;
constexpr WPARAM FS_ENABLE = 0x10;
constexpr WPARAM FS_DISABLE = 0x20;
constexpr WPARAM FS_SYNCACTIVE = 0x40;
// Puts back the status text that WM_SETMESSAGESTRING replaced.
constexpr UINT WM_POPMESSAGESTRING = 0x0375;

// A message reflected to the child that sent it is WM_REFLECT_BASE plus the
// message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Frame and pane ids.
// A separator among a bar's commands (and the status bar's message pane).
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
// The first id of the children of an MDI frame's client (the window list).
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
// Closes the main window (as its close box does), which ends the program.
constexpr UINT ID_APP_EXIT = 0xE141;
// The recent-file list's commands: ID_FILE_MRU_FILE1 + index.
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 0xE301;
constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;
constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 0xE305;
constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 0xE306;
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
constexpr UINT ID_FILE_MRU_LAST = 0xE11F;
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
constexpr UINT ID_WINDOW_SPLIT = 0xE135;
constexpr UINT ID_NEXT_PANE = 0xE150;
constexpr UINT ID_PREV_PANE = 0xE151;

// What a bar answering WM_SIZEPARENT reads and changes.
struct AFX_SIZEPARENTPARAMS {
    RECT rect;       // what is left of the parent's client area
    SIZE sizeTotal;  // the space the bars took
    BOOL bStretch = TRUE;
    // Bars placed by this pass, in order, with their new rectangles; the
    // caller moves them all at once after the pass.
    struct Move {
        HWND hwnd;
        RECT rect;
    };
    Move moves[32];
    int moveCount = 0;
};

}  // namespace win
