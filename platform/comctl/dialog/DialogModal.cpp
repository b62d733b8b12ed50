// Modal dialogs: the loop, EndDialog.
#include "platform/comctl/dialog/DialogState.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/res/Resources.h"
#include "platform/win/CRuntime.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace win {

// Runs modal dialogs on top of ordinary creation: dialogBoxFromBytes makes the dialog, disables
// the owner's root window and sends the dialog a registered message, which DefDlgProc answers by
// entering runDialogLoop. EndDialog does not leave the loop itself; it records the result in the
// shared DialogState and posts a message so that the loop looks again. The window is destroyed
// only after the loop has returned.
UINT modalLoopMessage() {
    static const UINT message = RegisterWindowMessage("VantorDialogModalLoop");
    return message;
}

INT_PTR runDialogLoop(HWND dialog, const std::shared_ptr<DialogState>& st) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    bool idleSent = false;
    MSG msg;
    while (!st->ended && !st->destroyed) {
        if (owner && !IsWindow(owner))
            return -1;
        // The owner hears WM_ENTERIDLE once per idle spell. Its handler may end the dialog, so the
        // loop conditions are tested again before GetMessage can block.
        if (!idleSent && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            idleSent = true;
            if (owner)
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
            continue;
        }
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage has consumed the quit message, so it is posted again for the loop outside
            // this one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return -1;
        }
        idleSent = false;
        // IsDialogMessage dispatches what it accepts; only messages it refuses are dispatched
        // here.
        if (!IsWindow(dialog) || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return st->ended ? st->result : -1;
}

INT_PTR dialogBoxFromBytes(HINSTANCE instance, const BYTE* tmpl, DWORD size, HWND owner, DLGPROC proc, LPARAM param) {
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = createDialogFromBytes(instance, tmpl, size, owner, proc, param);
    if (!dialog)
        return -1;
    std::shared_ptr<DialogState> st = dialogState(dialog);
    if (!st)
        return -1;
    // An EndDialog call made during creation finds modal still false and hides the window; ended
    // then skips both the showing and the loop below.
    st->modal = true;
    // Only a root that was enabled is disabled and later restored, so one already disabled by an
    // outer dialog stays that way.
    const bool ownerWasEnabled = root && IsWindowEnabled(root);
    if (ownerWasEnabled)
        EnableWindow(root, FALSE);
    if (!st->ended && IsWindow(dialog) && !IsWindowVisible(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    // This send returns only when the loop has finished.
    if (!st->ended && IsWindow(dialog))
        SendMessage(dialog, modalLoopMessage(), 0, 0);
    INT_PTR result = st->ended ? st->result : -1;
    // The owner comes back before the dialog goes, so the activation
    // returns to it.
    if (ownerWasEnabled && IsWindow(root))
        EnableWindow(root, TRUE);
    if (root && !IsWindow(root))
        result = -1;
    if (IsWindow(dialog) && !st->destroyed)
        DestroyWindow(dialog);
    return result;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const void* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    const DWORD size = resourceBytesFrom(tmpl);
    if (!size) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    return dialogBoxFromBytes(instance, static_cast<const BYTE*>(tmpl), size, owner, proc, param);
}

INT_PTR DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!findResourceBytes(instance, name, RT_DIALOG, &data, &size)) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    return dialogBoxFromBytes(instance, data, size, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    std::shared_ptr<DialogState> st = dialogState(dialog);
    if (!st || st->destroyed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    st->ended = true;
    st->result = result;
    // A modeless dialog has no loop to destroy it, so it is hidden and continues to exist.
    if (st->modal)
        PostMessage(dialog, WM_NULL, 0, 0);  // wakes the loop
    else
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

}  // namespace win
