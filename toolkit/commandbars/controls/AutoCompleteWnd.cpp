/*
 * Connects the shell's auto-completion to an edit window and keeps track of its drop-down while
 * the edit has the keyboard. Reattach builds and replaces completers, and SetupHooks enters them
 * in a shared list that keeps a single call hook alive. That hook's callback records the drop-down
 * when it is shown and drops it when it is hidden. The recorded window in turn decides whether
 * OnHookMessage forwards keys or leaves them alone.
 */
#include "toolkit/commandbars/controls/AutoCompleteWnd.h"

#include "toolkit/commandbars/hooks/KeyboardManager.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "platform/shell/AutoCompleteSource.h"
#include "platform/shell/AutoSuggest.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace VNT {

namespace {

// The completers whose edit has the keyboard, and the one call hook they
// share.
std::vector<CSTKControlComboBoxAutoCompleteWnd*>& hooked() {
    // Completers are appended as they are hooked, so the last entry is the newest one; CallWndProc
    // relies on that order.
    static std::vector<CSTKControlComboBoxAutoCompleteWnd*> list;
    return list;
}
win::HHOOK g_callHook = nullptr;

}  // namespace

// Unhooking here keeps the shared list and the keyboard manager from holding a pointer to a
// deleted completer.
CSTKControlComboBoxAutoCompleteWnd::~CSTKControlComboBoxAutoCompleteWnd() { SetupHooks(false); }

bool CSTKControlComboBoxAutoCompleteWnd::Attach(win::DWORD flags) {
    using Entry = win::HRESULT (*)(win::HWND, win::DWORD);
    win::registerShellLibrary();
    win::HMODULE shell = win::LoadLibrary("shlwapi.dll");
    if (!shell)
        return false;
    auto entry = reinterpret_cast<Entry>(win::GetProcAddress(shell, "SHAutoComplete"));
    // An HRESULT of 0 or more is success, so S_FALSE would count as attached too.
    const bool attached = entry && entry(m_hEdit, flags) >= 0;
    win::FreeLibrary(shell);
    return attached;
}

void CSTKControlComboBoxAutoCompleteWnd::Reattach(CSTKControlComboBoxAutoCompleteWnd*& slot, win::HWND edit,
                                                  win::DWORD flags, bool focused) {
    // Noted before the deletion clears the slot: with flags of 0 the forced switch-off is needed
    // only if completion had been attached before.
    const bool wasAttached = slot != nullptr;
    // The old completer goes first, even if the new edit turns out to be null or no window, so its
    // hooks never outlast the call.
    delete slot;
    slot = nullptr;
    if (!edit || !win::IsWindow(edit))
        return;
    if (flags == 0) {
        // The shell reads 0 as its defaults: switched off, both parts are
        // forced off instead.
        if (wasAttached)
            CSTKControlComboBoxAutoCompleteWnd(edit).Attach(win::SHACF_AUTOSUGGEST_FORCE_OFF |
                                                            win::SHACF_AUTOAPPEND_FORCE_OFF);
        return;
    }
    slot = new CSTKControlComboBoxAutoCompleteWnd(edit);
    if (!slot->Attach(flags)) {
        delete slot;
        slot = nullptr;
    } else if (focused) {
        slot->SetupHooks(true);
    }
}

// A call that repeats the current state does nothing, so a completer is in the list at most once
// and is registered with the keyboard manager once.
void CSTKControlComboBoxAutoCompleteWnd::SetupHooks(bool on) {
    if (on == m_bHooked)
        return;
    m_bHooked = on;
    std::vector<CSTKControlComboBoxAutoCompleteWnd*>& list = hooked();
    if (on) {
        list.push_back(this);
        if (!g_callHook)
            g_callHook = win::SetWindowsHookEx(win::WH_CALLWNDPROC, &CallWndProc, nullptr, 0);
        CSTKKeyboardManager::Instance().AddHook(this);
        return;
    }
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The call hook is shared and goes only with the last completer: of two hooked ones, the first
    // to leave keeps it running for the other.
    if (list.empty() && g_callHook) {
        win::UnhookWindowsHookEx(g_callHook);
        g_callHook = nullptr;
    }
    CSTKKeyboardManager::Instance().RemoveHook(this);
    // A drop-down still recorded is also withdrawn from the mouse manager, since the callback no
    // longer reports its hiding to this completer.
    forget();
}

void CSTKControlComboBoxAutoCompleteWnd::forget() {
    if (m_hDropdown)
        CSTKMouseManager::Instance().RemoveTrustedWindow(m_hDropdown);
    m_hDropdown = nullptr;
}

// The message and list are checked before the class name is fetched, as the hook sees the messages
// of many windows. Every path ends by passing the call to the next hook.
win::LRESULT CSTKControlComboBoxAutoCompleteWnd::CallWndProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    const auto* record = reinterpret_cast<const win::CWPSTRUCT*>(lParam);
    if (code == win::HC_ACTION && record && record->message == win::WM_WINDOWPOSCHANGING && record->lParam &&
        !hooked().empty()) {
        const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(record->lParam);
        char name[64] = {};
        win::GetClassName(record->hwnd, name, sizeof name);
        if (std::strcmp(name, win::kAutoSuggestDropdownClass) == 0) {
            // The callback is static and the drop-down does not tell which edit it serves, so it
            // is credited to the completer hooked last.
            CSTKControlComboBoxAutoCompleteWnd* self = hooked().back();
            // Position messages can repeat for a window already recorded; comparing handles lets
            // one showing register and post only once. A different drop-down recorded earlier is
            // forgotten first, so it does not stay registered with the mouse manager.
            if ((pos->flags & win::SWP_SHOWWINDOW) && self->m_hDropdown != record->hwnd) {
                self->forget();
                self->m_hDropdown = record->hwnd;
                CSTKMouseManager::Instance().AddTrustedWindow(record->hwnd);
                win::PostMessage(self->m_hEdit, kSTKAutoCompleteShown, 0, 0);
            } else if ((pos->flags & win::SWP_HIDEWINDOW) && self->m_hDropdown == record->hwnd) {
                self->forget();
            }
        }
    }
    return win::CallNextHookEx(g_callHook, code, wParam, lParam);
}

bool CSTKControlComboBoxAutoCompleteWnd::ForwardKey(win::UINT key, win::LPARAM keyData, bool alt) {
    if (!m_hDropdown || !win::IsWindowVisible(m_hDropdown) || alt)
        return false;
    if (key != win::VK_PRIOR && key != win::VK_NEXT && key != win::VK_UP && key != win::VK_DOWN)
        return false;
    // Aimed at the drop-down's last child, its list.
    win::HWND target = win::GetWindow(m_hDropdown, win::GW_CHILD);
    // GW_HWNDLAST moves from the first child to the last of its siblings; a drop-down without
    // children gets the key itself.
    if (target)
        target = win::GetWindow(target, win::GW_HWNDLAST);
    win::SendMessage(target ? target : m_hDropdown, win::WM_KEYDOWN, key, keyData);
    return true;
}

int CSTKControlComboBoxAutoCompleteWnd::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam,
                                                      win::LPARAM& lParam, win::LRESULT& result) {
    static_cast<void>(hwnd);
    static_cast<void>(result);
    if (!m_hDropdown || !win::IsWindowVisible(m_hDropdown))
        return 0;
    if (message == win::WM_MOUSEWHEEL)
        return 2;
    // GetKeyState is negative while the key is down, so Alt+Down is not forwarded and gives 0. A
    // forwarded key gives 1 and the wheel 2.
    if (message == win::WM_KEYDOWN &&
        ForwardKey(static_cast<win::UINT>(wParam), lParam, win::GetKeyState(win::VK_MENU) < 0))
        return 1;
    return 0;
}

}  // namespace VNT
