// Keyboard navigation of dialogs: IsDialogMessage, the tab and group
// orders and mnemonics.
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/dialog/DialogState.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/static/Static.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cctype>
#include <string>

namespace win {

namespace {

// Turns keyboard messages into dialog actions. IsDialogMessage gives key presses to dialogKey and
// characters to pressMnemonic, and dispatches whatever they leave. Tab and arrow moves are worked
// out over a flat list of controls that dialogItems builds anew for each search, so no order has
// to be kept up to date. Focus changes requested here go through dialogSetFocus or WM_NEXTDLGCTL,
// which lets the default button follow.
DWORD dialogItemStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// A WS_EX_CONTROLPARENT child is replaced by its own children and does not appear in the list
// itself. At the depth limit it is added as a plain item, which bounds the recursion.
void collectDialogItems(HWND parent, std::vector<HWND>& out, int depth) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const auto ex = static_cast<DWORD>(GetWindowLongPtr(c, GWL_EXSTYLE));
        if ((ex & WS_EX_CONTROLPARENT) && depth < kMaxDialogNesting)
            collectDialogItems(c, out, depth + 1);
        else
            out.push_back(c);
    }
}

bool reachableItem(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }

int itemIndex(const std::vector<HWND>& items, HWND control) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == control)
            return static_cast<int>(i);
    return -1;
}

bool pressMnemonic(HWND dialog, WPARAM character) {
    const int wanted = std::tolower(static_cast<int>(character & 0xFF));
    // Zero is refused so that it cannot match a control whose mnemonic is 0.
    if (!wanted || character > 0xFF)
        return false;
    const std::vector<HWND> items = dialogItems(dialog);
    const int n = static_cast<int>(items.size());
    const int at = itemIndex(items, GetFocus());
    // The search starts after the focused control, wraps, and tries that control last: with three
    // items and the focus at 1, the order is 2, 0, 1. With the focus outside the list, at is -1
    // and the order is 0, 1, 2.
    for (int k = 1; k <= n; ++k) {
        HWND c = items[static_cast<std::size_t>((at + k + n) % n)];
        if (!IsWindowVisible(c))
            continue;
        const LRESULT code = dialogCode(c, nullptr);
        // A disabled label still counts, because it only hands the focus on; other controls must
        // be enabled.
        if (!(code & DLGC_STATIC) && !IsWindowEnabled(c))
            continue;
        if (static_cast<unsigned char>(controlMnemonic(c)) != wanted)
            continue;
        if (code & DLGC_STATIC) {
            // A label passes the focus to the next tab stop after it.
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            if (next && next != c)
                dialogSetFocus(dialog, next);
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            // Push buttons are clicked without being given the focus here.
            SendMessage(c, BM_CLICK, 0, 0);
        } else if (code & DLGC_BUTTON) {
            dialogSetFocus(dialog, c);
            // Moving the focus runs handlers, which may have destroyed the control.
            if (IsWindow(c))
                SendMessage(c, BM_CLICK, 0, 0);
        } else {
            dialogSetFocus(dialog, c);
        }
        return true;
    }
    return false;
}

void pressDefault(HWND dialog) {
    HWND focus = GetFocus();
    HWND target = nullptr;
    int id = IDOK;
    // A focused button that is the default one wins over the registered id; without either, the id
    // stays IDOK.
    if (focus && IsChild(dialog, focus) && (dialogCode(focus, nullptr) & DLGC_DEFPUSHBUTTON)) {
        target = focus;
        id = GetDlgCtrlID(focus);
    } else {
        const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (!IsWindow(dialog))
            return;
        if (HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        target = GetDlgItem(dialog, id);
    }
    // A disabled button swallows the key, but a missing one does not: the command is still sent,
    // with a null control.
    if (target && !IsWindowEnabled(target))
        return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
}

void pressCancel(HWND dialog) {
    // Escape works in a dialog without a cancel button too; the command then carries a null
    // control.
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel))
        return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

// Arrows inside a group: a radio button reached this way is clicked when
// it is an automatic one not yet checked.
void moveInGroup(HWND dialog, HWND from, bool previous) {
    HWND next = GetNextDlgGroupItem(dialog, from, previous ? TRUE : FALSE);
    if (!next || next == from)
        return;
    // Asked before the focus moves, since handlers run by the move may destroy the control.
    const LRESULT code = dialogCode(next, nullptr);
    dialogSetFocus(dialog, next);
    if ((code & DLGC_RADIOBUTTON) && IsWindow(next) && (dialogItemStyle(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessage(next, BM_CLICK, 0, 0);
}

// True when the key was the dialog's.
bool dialogKey(HWND dialog, const MSG* msg) {
    const LRESULT code = dialogCode(msg->hwnd, msg);
    // This answer keeps the key from the dialog altogether, Enter and Escape included.
    if (code & DLGC_WANTMESSAGE)
        return false;
    switch (static_cast<int>(msg->wParam)) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        // Sent as a message rather than done here, so the dialog procedure can take over the move.
        // GetKeyState is negative while the key is down.
        SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS)
            return false;
        moveInGroup(dialog, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
        return true;
    case VK_RETURN: pressDefault(dialog); return true;
    case VK_ESCAPE: pressCancel(dialog); return true;
    default: return false;
    }
}

}  // namespace

std::vector<HWND> dialogItems(HWND dialog) {
    std::vector<HWND> out;
    if (dialog)
        collectDialogItems(dialog, out, 0);
    return out;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> items = dialogItems(dialog);
    const int n = static_cast<int>(items.size());
    if (n == 0)
        return nullptr;
    const int at = itemIndex(items, control);
    // Visits each item once and ends on the control itself. With four items and the control at 1,
    // going back gives 0, 3, 2, 1; adding n again keeps the remainder from being negative. A
    // control not in the list starts the search at the first item, or at the last when going back.
    for (int k = 1; k <= n; ++k) {
        int i;
        if (at < 0)
            i = previous ? n - k : k - 1;
        else
            i = previous ? ((at - k) % n + n) % n : (at + k) % n;
        HWND c = items[static_cast<std::size_t>(i)];
        if ((dialogItemStyle(c) & WS_TABSTOP) && reachableItem(c))
            return c;
    }
    // Without a reachable tab stop the caller gets its own control back, which is null if it
    // passed null.
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> items = dialogItems(dialog);
    const int at = itemIndex(items, control);
    if (at < 0)
        return GetNextDlgTabItem(dialog, nullptr, previous);
    // A group runs from the nearest WS_GROUP item at or before the control up to the next one.
    // With that style on items 0 and 3 of six, a control at 4 gives start 3 and end 6.
    int start = at;
    while (start > 0 && !(dialogItemStyle(items[static_cast<std::size_t>(start)]) & WS_GROUP))
        --start;
    int end = at + 1;
    while (end < static_cast<int>(items.size()) && !(dialogItemStyle(items[static_cast<std::size_t>(end)]) & WS_GROUP))
        ++end;
    const int n = end - start;
    for (int k = 1; k < n; ++k) {
        // Indexes wrap inside the group: for start 3, n 3 and the control at 4, going back tries 3
        // and then 5.
        const int i = start + (previous ? ((at - start - k) % n + n) % n : (at - start + k) % n);
        HWND c = items[static_cast<std::size_t>(i)];
        if (reachableItem(c))
            return c;
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !dialog || !IsWindow(dialog) || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (dialogKey(dialog, msg))
            return TRUE;
        break;
    case WM_CHAR: {
        const LRESULT code = dialogCode(msg->hwnd, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        // These keys were acted on at WM_KEYDOWN, so their characters are swallowed here.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B)
            return TRUE;
        if (pressMnemonic(dialog, msg->wParam))
            return TRUE;
        break;
    }
    // The control's code is not asked here, so a mnemonic works this way even from a control that
    // wants characters.
    case WM_SYSCHAR:
        if (pressMnemonic(dialog, msg->wParam))
            return TRUE;
        break;
    default: break;
    }
    const UINT message = msg->message;
    TranslateMessage(msg);
    DispatchMessage(msg);
    // A click may have moved the focus onto or off a push button.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) && IsWindow(dialog))
        followDefaultButton(dialog, GetFocus());
    // The message has been dispatched already, so a caller must not dispatch it again after TRUE.
    return TRUE;
}

}  // namespace win
