// The framework's own window messages and the records they carry, and the
// notification header that controls send their parents with WM_NOTIFY.
#pragma once

#include "platform/window/WindowConstants.h"

#include <cstdint>

namespace win {

class CWnd;

using INT_PTR = std::intptr_t;

constexpr UINT WM_NOTIFY = 0x004E;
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
// Puts back the status text that WM_SETMESSAGESTRING replaced.
constexpr UINT WM_POPMESSAGESTRING = 0x0375;

// A message reflected to the child that sent it is WM_REFLECT_BASE plus the
// message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Frame and pane ids.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr UINT ID_FILE_NEW = 0xE100;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// What a bar answering WM_SIZEPARENT reads and changes.
struct AFX_SIZEPARENTPARAMS {
    RECT rect;          // what is left of the parent's client area
    SIZE sizeTotal;     // the space the bars took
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
