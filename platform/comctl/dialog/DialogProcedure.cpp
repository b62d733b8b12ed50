// DefDlgProc: the dialog procedure first, then the default handling of
// focus, the default button, closing and the background.
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/dialog/DialogState.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace win {

namespace {

// Messages whose answer is the dialog procedure's return value itself
// rather than DWLP_MSGRESULT.
bool answersDirectly(UINT message) {
    // Brushes and comparison results come back as the return value, so for these messages a value
    // the procedure stores in DWLP_MSGRESULT is ignored.
    switch (message) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case 0x0132:  // WM_CTLCOLORMSGBOX
    case 0x0135:  // WM_CTLCOLORBTN
    case WM_CTLCOLORDLG:
    case 0x0137:  // WM_CTLCOLORSCROLLBAR
        return true;
    default: return false;
    }
}

// The control that should have the focus when the dialog gets it back.
HWND focusToRestore(HWND dialog, const DialogState* st) {
    // The saved control may have been destroyed, hidden or disabled since, so it is checked again;
    // otherwise the first reachable tab stop is used.
    if (st && st->savedFocus && IsWindow(st->savedFocus) && IsChild(dialog, st->savedFocus) &&
        IsWindowVisible(st->savedFocus) && IsWindowEnabled(st->savedFocus))
        return st->savedFocus;
    return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

void saveFocus(HWND dialog, DialogState* st) {
    HWND focus = GetFocus();
    // A focus outside the dialog leaves the earlier saved control in place.
    if (st && focus && IsChild(dialog, focus))
        st->savedFocus = focus;
}

LRESULT defaultHandling(HWND hwnd, DialogState* st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        // The dialog asks itself by message, which gives its procedure the chance to supply the
        // brush before the system colour is used.
        auto brush =
            reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return TRUE;
    }
    case WM_CTLCOLORDLG: {
        const LRESULT brush = DefWindowProc(hwnd, message, wParam, lParam);
        return brush ? brush : reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_SHOWWINDOW:
        if (!wParam)
            saveFocus(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == 0) {
            saveFocus(hwnd, st);
        } else if (HWND to = focusToRestore(hwnd, st)) {
            // Plain SetFocus, unlike dialogSetFocus, sends no EM_SETSEL, so this step does not
            // select an edit's whole text on activation. The default button must therefore be
            // updated separately.
            SetFocus(to);
            if (IsWindow(hwnd))
                followDefaultButton(hwnd, GetFocus());
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog window does not keep the focus for itself but passes it to a control.
        if (HWND to = focusToRestore(hwnd, st))
            dialogSetFocus(hwnd, to);
        return 0;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Closing becomes a posted cancel command, and the dialog's own handler decides what
        // happens. A disabled cancel button blocks it; a missing one does not.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // The low word of lParam tells how to read wParam: nonzero means it is the control's
        // handle, zero means it is the direction, with nonzero going back.
        HWND to = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (to && IsChild(hwnd, to))
            dialogSetFocus(hwnd, to);
        return 0;
    }
    case DM_GETDEFID:
        // The high word marks the id as valid; pressDefault tests it before using the low word.
        if (st && st->defaultId)
            return MAKELPARAM(st->defaultId, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (st) {
            st->defaultId = static_cast<WORD>(wParam);
            // The frame moves at once, unless a focused push button holds it.
            followDefaultButton(hwnd, GetFocus());
        }
        return TRUE;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_COMMAND: return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void setButtonType(HWND button, DWORD type) {
    const auto style = static_cast<DWORD>(GetWindowLongPtr(button, GWL_STYLE));
    // Only the type bits are replaced; the other style bits in the low word are sent back
    // unchanged.
    SendMessage(button, BM_SETSTYLE, (style & 0xFFFF & ~BS_TYPEMASK) | type, TRUE);
}

}  // namespace

LRESULT dialogCode(HWND control, const MSG* msg) {
    if (!control)
        return 0;
    // Without a message both parameters are zero, which asks about the control in general rather
    // than about one key.
    return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

void followDefaultButton(HWND dialog, HWND focus) {
    std::shared_ptr<DialogState> st = dialogState(dialog);
    if (!st)
        return;
    const LRESULT focusCode = focus && IsChild(dialog, focus) ? dialogCode(focus, nullptr) : 0;
    HWND bold = nullptr;
    // A focused push button takes the bold frame, and the registered default has it otherwise. If
    // neither exists, bold stays null and the loop below only removes frames.
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        bold = focus;
    else if (st->defaultId)
        bold = GetDlgItem(dialog, st->defaultId);
    // The other buttons lose the frame before the chosen one gets it, so two are not bold
    // together. The query itself may run code that destroys a control, hence the IsWindow test
    // after it.
    for (HWND c : dialogItems(dialog))
        if (c != bold && (dialogCode(c, nullptr) & DLGC_DEFPUSHBUTTON) && IsWindow(c))
            setButtonType(c, BS_PUSHBUTTON);
    // A button that already has the frame does not report this code and is left alone.
    if (bold && IsWindow(bold) && (dialogCode(bold, nullptr) & DLGC_UNDEFPUSHBUTTON))
        setButtonType(bold, BS_DEFPUSHBUTTON);
}

void dialogSetFocus(HWND dialog, HWND control) {
    if (!control || !IsWindow(control))
        return;
    if (dialogCode(control, nullptr) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    // The focus is read again because a focus handler may have moved it to another control.
    if (IsWindow(dialog))
        followDefaultButton(dialog, GetFocus());
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // This local reference keeps the record alive for the whole call, even if a handler destroys
    // the dialog and detaches it; defaultHandling gets only a raw pointer.
    std::shared_ptr<DialogState> st = dialogState(hwnd);
    // Taken before the dialog procedure is called, so the procedure does not see this message. The
    // nested loop runs inside this call.
    if (st && message == modalLoopMessage())
        return runDialogLoop(hwnd, st);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared for each message, so a handler that returns nonzero without setting a result
        // answers 0 and not a value left by an earlier message.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hwnd, message, wParam, lParam);
        // The record is detached after the procedure has run, so it can still be used there, and
        // whatever the procedure returned, so that the cleanup cannot be skipped.
        if (message == WM_NCDESTROY) {
            detachDialogState(hwnd);
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        // A handler that destroyed the dialog leaves nothing to touch.
        if (!IsWindow(hwnd))
            return answersDirectly(message) ? handled : 0;
        // Zero means the procedure left the message alone, and it goes on to the default handling.
        if (handled)
            return answersDirectly(message) ? handled : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
    }
    // Reached when no dialog procedure is set; the record must be detached here as well.
    if (message == WM_NCDESTROY) {
        detachDialogState(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return defaultHandling(hwnd, st.get(), message, wParam, lParam);
}

}  // namespace win
