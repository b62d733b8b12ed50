/*
 * Decides whether a key message belongs to the focused text box. AfxIsTextBoxKey first judges the
 * message alone, as an editing key or a typed character, and only then looks at the focus window,
 * so other messages never cause a WM_GETDLGCODE query.
 */
#include "platform/mfc/window/TextBoxKeys.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cctype>
#include <cstring>

namespace win {

namespace {

// GetKeyState sets the high bit of its SHORT for a key that is down, which makes the value
// negative.
bool pressed(int key) { return GetKeyState(key) < 0; }

bool isEditClass(HWND hwnd) {
    char name[16] = {};
    if (GetClassName(hwnd, name, sizeof name) <= 0)
        return false;
    // Class names ignore case, so the name is lowered before the comparison; the cast keeps
    // negative chars out of tolower.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::strcmp(name, "edit") == 0 || std::strcmp(name, "richedit20a") == 0 ||
           std::strcmp(name, "richedit") == 0;
}

// Edit windows are known by their class and never asked: an edit asked
// WM_GETDLGCODE takes itself for a dialog's and gives Enter away.
bool isTextBox(HWND hwnd, const MSG* msg) {
    if (isEditClass(hwnd))
        return true;
    const LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    return (code & DLGC_HASSETSEL) || ((code & DLGC_WANTALLKEYS) && (code & DLGC_WANTCHARS));
}

bool isEditingKeyDown(const MSG* msg) {
    const auto key = static_cast<int>(msg->wParam);
    const bool alt = pressed(VK_MENU);
    // Comes before the Alt test because Alt+Backspace arrives as WM_SYSKEYDOWN, which the next
    // test refuses.
    if (key == VK_BACK)
        return true;
    if (alt || msg->message != WM_KEYDOWN)
        return false;
    switch (key) {
    case VK_DELETE:
    case VK_INSERT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    case 'A':
    case 'C':
    case 'X':
    case 'V':
    case 'Z':
    // Without Ctrl the key press of a letter is not claimed here; its WM_CHAR is, by
    // isTypedCharacter.
    case 'Y': return pressed(VK_CONTROL);
    default: return false;
    }
}

bool isTypedCharacter(const MSG* msg) {
    if (msg->message != WM_CHAR)
        return false;
    return msg->wParam != '\t' && msg->wParam != '\r' && msg->wParam != 0x1B;
}

}  // namespace

BOOL AfxIsTextBoxKey(const MSG* msg) {
    if (!msg)
        return FALSE;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (!(keyDown && isEditingKeyDown(msg)) && !isTypedCharacter(msg))
        return FALSE;
    const HWND focus = GetFocus();
    return focus && isTextBox(focus, msg) ? TRUE : FALSE;
}

}  // namespace win
