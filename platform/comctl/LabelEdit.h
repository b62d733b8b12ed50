// The edit child a control lays over an item's label to rename it in place
// (the tree view's and list view's label editing). Return commits, Escape
// cancels, losing the focus commits; the control's `end(record, cancel)`
// tells its parent and destroys the edit. The record has `edit` (the edit
// child while one is shown) and `editProc` (the edit's own procedure).
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/window/Messaging.h"

namespace win {

template <class Record, void (*end)(Record&, bool)>
LRESULT labelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND owner = GetParent(edit);
    auto* st = owner ? controlRecord<Record>(owner) : nullptr;
    if (!st || st->dead || st->edit != edit)
        return CallWindowProc(editClassProc(), edit, message, wParam, lParam);
    RecordHold<Record> hold(st);
    const WNDPROC proc = st->editProc;
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            end(*st, wParam == VK_ESCAPE);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\r' || wParam == 0x1B)
            return 0;
        break;
    case WM_GETDLGCODE: return CallWindowProc(proc, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KILLFOCUS: {
        const LRESULT r = CallWindowProc(proc, edit, message, wParam, lParam);
        end(*st, false);
        return r;
    }
    default: break;
    }
    return CallWindowProc(proc, edit, message, wParam, lParam);
}

}  // namespace win
