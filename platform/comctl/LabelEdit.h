// The edit child a control lays over an item's label to rename it in place
// (the tree view's and list view's label editing). Return commits, Escape
// cancels, losing the focus commits; the control's `end(record, cancel)`
// tells its parent and destroys the edit. The record has `edit` (the edit
// child while one is shown) and `editProc` (the edit's own procedure).
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <string>

namespace win {

template <class Record, void (*end)(Record&, bool)>
LRESULT labelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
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

// Makes the edit child in `box` with the control's font, hooked by
// labelEditProc; the record remembers it as its edit. Null when it cannot
// be made.
template <class Record, void (*end)(Record&, bool)>
HWND openLabelEdit(Record& st, const std::string& text, const RECT& box) {
    HWND edit = CreateWindowEx(0, "EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, box.left, box.top,
                               box.right - box.left, box.bottom - box.top, st.hwnd, nullptr, nullptr, nullptr);
    if (!edit)
        return nullptr;
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), 0);
    st.edit = edit;
    st.editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&labelEditProc<Record, end>));
    return edit;
}

// After the parent heard the edit begin: when it refused, or the control
// changed so that the edit no longer fits, the edit goes (null); otherwise
// it shows with its text selected and the focus.
template <class Record>
HWND showLabelEditUnless(Record& st, HWND edit, bool dropped) {
    if (dropped) {
        if (st.edit == edit) {
            st.edit = nullptr;
            st.editing = -1;
        }
        if (IsWindow(edit))
            DestroyWindow(edit);
        return nullptr;
    }
    SendMessage(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    return edit;
}

}  // namespace win
