// The default procedures of an MDI frame and of its children, and the
// keys of the children's system commands.
#include "platform/comctl/mdi/MdiClient.h"

#include "platform/comctl/mdi/MdiClientState.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace win {

namespace {

// Turns menu commands, system commands, keys and focus or size changes of an MDI frame and its
// children into calls on the client's shared state. Key presses become system commands sent to the
// active child, whose default procedure calls the mdi... functions; the frame's procedure does the
// same for the window list and for its own next and previous commands. Both look the client's
// state up first and fall back to DefWindowProc without it. Several of these calls can destroy
// windows, so a child or state used after one is checked again.
constexpr int kKeyF6 = 0x75;

// Opens a child's own system menu under its caption icon and carries out
// the command chosen.
void trackChildSystemMenu(HWND child) {
    HMENU menu = GetSystemMenu(child, FALSE);
    if (!menu)
        return;
    RECT r;
    GetWindowRect(child, &r);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // TPM_RETURNCMD makes the call answer the chosen command, or 0 when the menu is dismissed. The
    // menu runs its own message loop, during which the child may be destroyed, hence the IsWindow
    // test.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD, r.left + frame, r.top + frame + GetSystemMetrics(SM_CYCAPTION), 0, child, nullptr));
    if (chosen && IsWindow(child))
        SendMessage(child, WM_SYSCOMMAND, chosen, 0);
}

}  // namespace

// The client may be null or not an MDI client of this thread; the frame then behaves like an
// ordinary window.
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
    MdiClientState* s = client ? mdiState(client) : nullptr;
    if (!s)
        return DefWindowProc(frame, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: {
        // The window list's items activate their child.
        const UINT id = LOWORD(wParam);
        // A zero high word and a zero lParam mark a menu choice, as opposed to an accelerator or a
        // control's notification. With first id 100 and 10 children, 100 to 109 name children and
        // 110 is the "More Windows" entry.
        if (HIWORD(wParam) == 0 && !lParam && id >= s->idFirstChild &&
            id < s->idFirstChild + static_cast<UINT>(s->children.size())) {
            HWND child = s->children[id - s->idFirstChild];
            // Activation alone would leave the child minimised.
            if (IsIconic(child))
                mdiRestore(client, child);
            mdiActivate(client, child);
            return 0;
        }
        // The count is tested because the entry exists only past nine visible children; otherwise
        // this id goes on to the default handling.
        if (HIWORD(wParam) == 0 && !lParam && id == s->idFirstChild + static_cast<UINT>(s->children.size()) &&
            mdiVisibleChildren(*s) > 9) {
            mdiMoreWindows(frame, client);
            return 0;
        }
        break;
    }
    // The client's own WM_SETFOCUS passes the focus on to the active child.
    case WM_SETFOCUS: SetFocus(client); return 0;
    case WM_SIZE: {
        RECT r;
        GetClientRect(frame, &r);
        // Resizing the client sends it WM_SIZE, which in turn fits a maximised child again.
        MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
        return 0;
    }
    case WM_NCACTIVATE:
        // The active child's caption follows the frame's.
        if (s->active && IsWindow(s->active))
            SendMessage(s->active, WM_NCACTIVATE, wParam, 0);
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a system command itself, so they are masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW) {
            mdiNext(client, nullptr, (wParam & 0xFFF0) == SC_PREVWINDOW);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(frame, message, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND client = mdiClientOf(child);
    MdiClientState* s = client ? mdiState(client) : nullptr;
    // This path also serves messages sent during creation, before createChild has entered the
    // child in the list.
    if (!s || !mdiIsChild(*s, child)) {
        // Not (or no longer) a child of a client: after WM_DESTROY the
        // client has already forgotten it.
        if (message == WM_DESTROY && s)
            mdiChildGone(client, child);
        return DefWindowProc(child, message, wParam, lParam);
    }
    switch (message) {
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: mdiMaximize(client, child); return 0;
        case SC_RESTORE: mdiRestore(client, child); return 0;
        case SC_MINIMIZE: mdiMinimize(client, child); return 0;
        case SC_NEXTWINDOW: mdiNext(client, child, false); return 0;
        case SC_PREVWINDOW: mdiNext(client, child, true); return 0;
        case SC_MOUSEMENU: trackChildSystemMenu(child); return 0;
        case SC_KEYMENU:
            // Alt and the minus key open the child's own system menu.
            if (lParam == '-') {
                trackChildSystemMenu(child);
                return 0;
            }
            // Alt and a letter are the frame's.
            return SendMessage(GetParent(client), WM_SYSCOMMAND, wParam, lParam);
        default: break;
        }
        break;
    // Closing goes through the client, so that destroyChild can activate another child before this
    // one is destroyed.
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_CHILDACTIVATE: mdiActivate(client, child); return 0;
    case WM_SETFOCUS:
        // When mdiActivate itself set the focus, active already names this child and nothing more
        // is done.
        if (s->active != child)
            mdiActivate(client, child);
        return 0;
    case WM_MOUSEACTIVATE: {
        // A press inside a child activates it (after the frame took the
        // activation).
        const LRESULT answer = DefWindowProc(child, message, wParam, lParam);
        // The default handling can run other code, so the state is looked up again. The two
        // answers that refuse activation are respected.
        if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT && (s = mdiState(client)) && s->active != child &&
            IsWindow(child))
            mdiActivate(client, child);
        return answer;
    }
    case WM_SYSCHAR:
        if (wParam == '-') {
            trackChildSystemMenu(child);
            return 0;
        }
        break;
    // The client forgets the child first, then the default handling follows; the later
    // WM_PARENTNOTIFY finds nothing left to do.
    case WM_DESTROY: mdiChildGone(client, child); break;
    default: break;
    }
    return DefWindowProc(child, message, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    MdiClientState* s = mdiState(client);
    if (!s || !s->active || !IsWindow(s->active))
        return FALSE;
    // A negative key state means the key is down: Ctrl must be held and Alt must not.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    WPARAM command = 0;
    if (msg->wParam == static_cast<WPARAM>(VK_F4))
        command = SC_CLOSE;
    else if (msg->wParam == static_cast<WPARAM>(kKeyF6) || msg->wParam == static_cast<WPARAM>(VK_TAB))
        command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
    else
        return FALSE;
    // Sent rather than posted, so the command has been carried out on return. TRUE tells the
    // message loop not to dispatch the key as well.
    SendMessage(s->active, WM_SYSCOMMAND, command, static_cast<LPARAM>(msg->wParam));
    return TRUE;
}

}  // namespace win
