// Files dropped from other programs: a window that called DragAcceptFiles
// (the extended style WS_EX_ACCEPTFILES) gets WM_DROPFILES, its wParam a
// drop handle that DragQueryFile reads and DragFinish frees. The handle is
// a global memory block: a DROPFILES header, then each name as UTF-8 with
// its zero, and one more zero.
#pragma once

#include "platform/win/GlobalMemory.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace win {

constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr UINT WM_DROPFILES = 0x0233;

using HDROP = HGLOBAL;

struct DROPFILES {
    DWORD pFiles = sizeof(DROPFILES);  // where the names start
    POINT pt;                          // the drop point, in the window's client area
    BOOL fNC = FALSE;                  // the point is outside the client area
    BOOL fWide = FALSE;                // always FALSE: the names are UTF-8
    DWORD dwNamed = 0;                 // the names dropped: more than the handle holds when it is bounded
};

void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF the number of names. Otherwise the name's length
// (without its zero) when `file` is null, else copies at most size - 1
// bytes and a zero and answers the bytes copied; 0 for a bad handle or
// index.
UINT DragQueryFile(HDROP drop, UINT index, char* file, UINT size);
// The drop point in the window's client coordinates; TRUE when it is
// inside the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Every name the handle holds, in order; named (when given) gets how many
// names were dropped, which is more when the drop held more than a handle
// carries.
std::vector<std::string> droppedFiles(HDROP drop, std::size_t* named = nullptr);

// The window a drop at the screen point goes to: the window under it or
// its nearest ancestor that accepts files, in an enabled top-level; null
// when none does.
HWND dropTargetAt(POINT screen);
// Posts WM_DROPFILES with the names to the window; false (nothing posted)
// without names or when the window is gone. named: how many names the
// source dropped, when it dropped more than files holds.
bool postDroppedFiles(HWND target, POINT screen, const std::vector<std::string>& files, std::size_t named = 0);

}  // namespace win
