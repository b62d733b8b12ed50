// The "More Windows" dialog of the window list: past nine visible children
// the list ends with an entry that opens a modal dialog listing every
// visible child's title; OK or a double-click activates the chosen one.
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/comctl/mdi/MdiClient.h"
#include "platform/comctl/mdi/MdiClientState.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

namespace win {

namespace {

// Must differ from IDOK and IDCANCEL, since WM_COMMAND tells the controls apart by id.
constexpr WORD kWindowList = 100;

// Passed to the dialog by pointer: mdiMoreWindows fills client, and the procedure sets chosen on
// OK or a double-click, so after Cancel it is still null.
struct Choice {
    HWND client = nullptr;
    HWND chosen = nullptr;
};

INT_PTR moreWindowsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer, which is why the WM_COMMAND branch tests choice
    // before writing through it.
    auto* choice = reinterpret_cast<Choice*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        choice = reinterpret_cast<Choice*>(lParam);
        const MdiClientState* s = mdiState(choice->client);
        HWND list = GetDlgItem(dialog, kWindowList);
        if (!s || !list)
            return TRUE;
        for (HWND child : s->children) {
            if (!IsWindowVisible(child))
                continue;
            const std::string title = windowText(child);
            const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
            // The window handle rides along as item data, so OK reads it back from the row and
            // children with equal titles are not confused.
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(child));
            if (child == s->active)
                SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (id == IDOK || (id == kWindowList && HIWORD(wParam) == LBN_DBLCLK)) {
            HWND list = GetDlgItem(dialog, kWindowList);
            // LB_GETCURSEL gives a negative value when no row is selected; the dialog then closes
            // with chosen left null and nothing is activated.
            const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
            if (at >= 0 && choice)
                choice->chosen = reinterpret_cast<HWND>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: (void)lParam; return FALSE;
    }
}

}  // namespace

// Applies the same visibility test as the dialog's fill loop, so the count matches the rows it
// would list.
int mdiVisibleChildren(const MdiClientState& s) {
    int n = 0;
    for (HWND child : s.children)
        n += IsWindowVisible(child) ? 1 : 0;
    return n;
}

void mdiMoreWindows(HWND frame, HWND client) {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 0, 0, 180, 120,
                           "Select Window");
    t.control("LISTBOX", "", kWindowList, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 7, 7, 166, 86)
        .control("BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 69, 99, 50, 14)
        .control("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 123, 99, 50, 14);
    Choice choice;
    choice.client = client;
    // The call is modal, so the local choice outlives the dialog that points to it.
    if (dialogBoxFromBytes(nullptr, t.bytes().data(), t.size(), frame, moreWindowsProc,
                           reinterpret_cast<LPARAM>(&choice)) != IDOK)
        return;
    // Messages are dispatched while the dialog is open, so the client or the chosen child may have
    // been destroyed meanwhile; both are checked again before use.
    if (!choice.chosen || !IsWindow(client) || !mdiState(client) || !IsWindow(choice.chosen))
        return;
    // A minimized child is restored before it is activated.
    if (IsIconic(choice.chosen))
        mdiRestore(client, choice.chosen);
    mdiActivate(client, choice.chosen);
}

}  // namespace win
