/*
 * Adds completion to an edit window by replacing its window procedure. A character that changes
 * the text triggers a lookup, which may append the first match and fills a popup list below the
 * edit. Navigation keys are forwarded to the list while the focus stays in the edit, and the
 * list's selection notice copies the row back. The state of an edit sits in one table keyed by its
 * handle, from attachment until the edit is destroyed.
 */
#include "platform/shell/AutoSuggest.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/AutoCompleteSource.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/Windows.h"

#include <map>
#include <string>
#include <vector>

namespace win {

const char kAutoSuggestDropdownClass[] = "Auto-Suggest Dropdown";

namespace {

constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// One attached edit: its old procedure, flags, drop-down and list, and
// the text the user typed (what Escape brings back).
struct Completer {
    HWND edit = nullptr;
    WNDPROC previous = nullptr;
    DWORD flags = 0;
    HWND dropdown = nullptr;
    HWND list = nullptr;
    std::string typed;
    // Set while placeText writes, so that the WM_CHAR handler does not take the program's own text
    // for typing.
    bool placingText = false;
};

// User-interface thread only, as the edits are.
std::map<HWND, Completer>& completers() {
    static std::map<HWND, Completer> table;
    return table;
}

// The pointer survives the arrival and removal of other edits, since std::map nodes do not move.
// It dangles once this edit's record is erased, so look it up again after a call that could
// destroy the window.
Completer* completerOf(HWND edit) {
    auto it = completers().find(edit);
    return it == completers().end() ? nullptr : &it->second;
}

Completer* completerOfPart(HWND part) {
    for (auto& [edit, c] : completers())
        if (c.dropdown == part || c.list == part)
            return &c;
    return nullptr;
}

std::string textOf(HWND hwnd) {
    const int length = GetWindowTextLength(hwnd);
    // One character more than the length, for the terminator; the string is then cut to what was
    // really copied.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

void placeText(Completer& c, const std::string& text, int selStart) {
    c.placingText = true;
    SetWindowText(c.edit, text.c_str());
    // Selects from selStart to the end. With "/home" and 3 that marks "me", so the next typed
    // character replaces the suggestion; with the full length it only puts the caret at the end.
    SendMessage(c.edit, EM_SETSEL, static_cast<WPARAM>(selStart), static_cast<LPARAM>(text.size()));
    c.placingText = false;
}

bool isOpen(const Completer& c) { return c.dropdown && IsWindowVisible(c.dropdown); }

// The windows are hidden and not destroyed, so the next suggestion can reuse them.
void hide(Completer& c) {
    if (isOpen(c))
        SetWindowPos(c.dropdown, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The chosen row's text into the edit, the caret at its end.
void takeSelection(Completer& c) {
    const LRESULT index = SendMessage(c.list, LB_GETCURSEL, 0, 0);
    // Negative means that no row is selected, and the edit then keeps its text.
    if (index < 0)
        return;
    const LRESULT length = SendMessage(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(c.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    placeText(c, text, static_cast<int>(text.size()));
}

// The list class's own procedure, which every drop-down list goes back to
// (also after its edit has gone, so that the list still frees itself).
WNDPROC& listClassProc() {
    static WNDPROC proc = nullptr;
    return proc;
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Completer* c = completerOfPart(hwnd);
    if (c && message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    // A click chooses the row under it and closes; the list never takes
    // the keyboard or the mouse from the edit.
    if (c && message == WM_LBUTTONDOWN) {
        // The low word of the answer is the nearest row; a high word other than 0 means the point
        // lies outside the list, and such a click chooses nothing.
        const LRESULT hit = CallWindowProc(listClassProc(), hwnd, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) == 0) {
            CallWindowProc(listClassProc(), hwnd, LB_SETCURSEL, LOWORD(hit), 0);
            const HWND edit = c->edit;
            takeSelection(*c);
            // Placing text can run the application's own handlers, which may destroy the edit, so
            // the record is looked up again by handle.
            if ((c = completerOf(edit)) != nullptr)
                hide(*c);
        }
        return 0;
    }
    return CallWindowProc(listClassProc(), hwnd, message, wParam, lParam);
}

LRESULT dropdownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_COMMAND:
        // Keys forwarded by editProc end up here: the list moves its selection and notifies this
        // window, its parent.
        if (HIWORD(wParam) == LBN_SELCHANGE)
            if (Completer* c = completerOfPart(hwnd))
                takeSelection(*c);
        return 0;
    case WM_SIZE:
        if (Completer* c = completerOfPart(hwnd))
            if (c->list)
                MoveWindow(c->list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void registerDropdownClass() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASSEX wc;
    wc.lpfnWndProc = &dropdownProc;
    wc.lpszClassName = kAutoSuggestDropdownClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassEx(&wc);
}

bool makeDropdown(Completer& c) {
    if (c.dropdown)
        return true;
    registerDropdownClass();
    RegisterControlClasses();
    // The edit is passed as the popup's owner, and WS_EX_NOACTIVATE keeps the popup from taking
    // activation while the user types.
    c.dropdown = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kAutoSuggestDropdownClass, "",
                                WS_POPUP | WS_BORDER, 0, 0, 0, 0, c.edit, nullptr, nullptr, nullptr);
    if (!c.dropdown)
        return false;
    c.list = CreateWindowEx(0, "LISTBOX", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0,
                            0, 0, 0, c.dropdown, nullptr, nullptr, nullptr);
    if (!c.list) {
        // Undoes the half-built state; otherwise the next call would find a drop-down and return
        // true without a list.
        DestroyWindow(c.dropdown);
        c.dropdown = nullptr;
        return false;
    }
    // Gives the list the edit's font, before suggest asks for the row height.
    SendMessage(c.list, WM_SETFONT, static_cast<WPARAM>(SendMessage(c.edit, WM_GETFONT, 0, 0)), FALSE);
    listClassProc() =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(c.list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listProc)));
    return true;
}

// The completions of the edit's text listed under it, or the drop-down
// closed when there are none; with auto-append the first one is appended.
void suggest(Completer& c, bool append) {
    const std::string text = textOf(c.edit);
    // Recorded before anything is appended, so Escape brings back only what was typed.
    c.typed = text;
    DWORD start = 0, end = 0;
    SendMessage(c.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::vector<std::string> found =
        autoCompleteCandidates(text, c.flags, static_cast<std::size_t>(kAutoSuggestMaxItems));
    // Appends only with the caret at the very end and nothing selected, so an edit in the middle
    // of the text is left alone. The user's own letters stay, and only the rest of the match is
    // added.
    if (append && (c.flags & SHACF_AUTOAPPEND_FORCE_ON) && !found.empty() && end == text.size() && start == end &&
        found.front().size() > text.size())
        placeText(c, text + found.front().substr(text.size()), static_cast<int>(text.size()));
    // makeDropdown is tested last, so no window is created while there is nothing to show or the
    // list is forced off. Appending above works even then.
    if (found.empty() || (c.flags & SHACF_AUTOSUGGEST_FORCE_OFF) || !makeDropdown(c)) {
        hide(c);
        return;
    }
    SendMessage(c.list, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : found)
        SendMessage(c.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    RECT box{};
    GetWindowRect(c.edit, &box);
    const int rows = static_cast<int>(found.size()) < kAutoSuggestVisibleRows ? static_cast<int>(found.size())
                                                                              : kAutoSuggestVisibleRows;
    const int rowHeight = static_cast<int>(SendMessage(c.list, LB_GETITEMHEIGHT, 0, 0));
    // 3 rows of height 20 give 62; 16 stands in when the list reports no usable row height.
    const int height = rows * (rowHeight > 0 ? rowHeight : 16) + 2;
    SetWindowPos(c.dropdown, HWND_TOPMOST, box.left, box.bottom, box.right - box.left, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Completer* c = completerOf(hwnd);
    if (!c)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Copied now, because the record may be gone by the time the message is passed on.
    const WNDPROC previous = c->previous;
    switch (message) {
    case WM_KEYDOWN: {
        if (!isOpen(*c))
            break;
        WPARAM key = wParam;
        // With SHACF_USETAB, Tab acts as the down key and Shift+Tab as the up key, but only while
        // the list is open.
        if (key == VK_TAB && (c->flags & SHACF_USETAB))
            key = (GetKeyState(VK_SHIFT) < 0) ? VK_UP : VK_DOWN;
        if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
            SendMessage(c->list, WM_KEYDOWN, key, lParam);
            // The key stops here, so the edit does not also move its caret.
            return 0;
        }
        // Closes the list and drops the text of a chosen row. With the list closed this point is
        // not reached, and the key goes to the edit's own procedure.
        if (key == VK_ESCAPE) {
            const std::string typed = c->typed;
            hide(*c);
            placeText(*c, typed, static_cast<int>(typed.size()));
            return 0;
        }
        // Enter closes the list but still travels on to the edit, unlike the keys above.
        if (key == VK_RETURN)
            hide(*c);
        break;
    }
    case WM_CHAR: {
        // The characters belonging to keys handled in WM_KEYDOWN are swallowed, or they would
        // still reach the edit.
        if (wParam == VK_ESCAPE || (wParam == VK_TAB && (c->flags & SHACF_USETAB) && isOpen(*c)))
            return 0;
        const std::string before = textOf(hwnd);
        const LRESULT answer = CallWindowProc(previous, hwnd, message, wParam, lParam);
        // Comparing the text before and after skips characters that the edit did not accept.
        // Backspace suggests without appending, since the deleted end would otherwise come
        // straight back.
        if ((c = completerOf(hwnd)) != nullptr && !c->placingText && textOf(hwnd) != before)
            suggest(*c, wParam != VK_BACK);
        return answer;
    }
    case WM_KILLFOCUS:
        // The list stays open if the focus goes to the list itself.
        if (reinterpret_cast<HWND>(wParam) != c->list)
            hide(*c);
        break;
    case WM_NCDESTROY: {
        // The handle is saved because erasing the record invalidates c. The record goes before the
        // drop-down is destroyed, so messages sent during that teardown find no owner and take the
        // default path.
        const HWND dropdown = c->dropdown;
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        completers().erase(hwnd);
        if (dropdown)
            DestroyWindow(dropdown);
        return CallWindowProc(previous, hwnd, message, wParam, lParam);
    }
    default: break;
    }
    return CallWindowProc(previous, hwnd, message, wParam, lParam);
}

FARPROC shellEntry(const char* name) {
    // The null test must come first, as a std::string cannot be built from a null pointer.
    if (name && std::string(name) == "SHAutoComplete")
        return reinterpret_cast<FARPROC>(&SHAutoComplete);
    return nullptr;
}

void loadShell() {}

}  // namespace

HRESULT SHAutoComplete(HWND edit, DWORD flags) {
    if (!IsWindow(edit))
        return kInvalidArgument;
    if (Completer* c = completerOf(edit)) {
        // An edit already attached only gets new flags. Replacing its procedure twice would save
        // editProc as its own predecessor and make it call itself without end.
        c->flags = flags;
        return 0;
    }
    Completer c;
    c.edit = edit;
    c.flags = flags;
    // The record must exist before the procedure is swapped, because editProc sends messages of
    // unknown edits to DefWindowProc.
    completers()[edit] = c;
    completers()[edit].previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editProc)));
    return 0;
}

// Null both for an edit that is not attached and for one that has not needed a list yet.
HWND autoSuggestDropdownOf(HWND edit) {
    const Completer* c = completerOf(edit);
    return c ? c->dropdown : nullptr;
}

// Registers the library under its system name, with shellEntry resolving SHAutoComplete by name.
void registerShellLibrary() { addSystemLibrary("SHLWAPI", &loadShell, &shellEntry); }

}  // namespace win
