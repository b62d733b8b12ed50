#include "toolkit/commandbars/hooks/KeyboardManager.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/hooks/HookManager.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <algorithm>

namespace VNT {

namespace {

// Installs the thread hook once, or removes it.
void setThreadHook(win::HHOOK* handle, int kind, win::HOOKPROC proc, win::BOOL install) {
    if (install && !*handle) {
        *handle = win::SetWindowsHookEx(kind, proc, nullptr, 0);
    } else if (!install && *handle) {
        win::UnhookWindowsHookEx(*handle);
        *handle = nullptr;
    }
}

}  // namespace

CSTKKeyboardManager& CSTKKeyboardManager::Instance() {
    static thread_local CSTKKeyboardManager manager;
    return manager;
}

CSTKKeyboardManager::~CSTKKeyboardManager() {
    HookKeyboard(win::FALSE);
    HookCallWndProc(win::FALSE);
}

void CSTKKeyboardManager::AddHook(CSTKHookManagerHookAble* receiver) {
    HookKeyboard(win::TRUE);
    HookCallWndProc(win::TRUE);
    if (receiver && std::find(m_receivers.begin(), m_receivers.end(), receiver) == m_receivers.end())
        m_receivers.push_back(receiver);
    // Views that read the keyboard themselves (the script editor's) hand
    // their keys to the program while a bar takes them.
    win::setMenuTakesKeys(!m_receivers.empty());
}

void CSTKKeyboardManager::RemoveHook(CSTKHookManagerHookAble* receiver) {
    m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), receiver), m_receivers.end());
    win::setMenuTakesKeys(!m_receivers.empty());
    if (m_receivers.empty()) {
        HookKeyboard(win::FALSE);
        HookCallWndProc(win::FALSE);
    }
}

win::BOOL CSTKKeyboardManager::IsHooked(const CSTKHookManagerHookAble* receiver) const {
    return std::find(m_receivers.begin(), m_receivers.end(), receiver) != m_receivers.end();
}

win::BOOL CSTKKeyboardManager::ProcessKeyboardHooks(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // A receiver may end its tracking (and leave the list) or destroy
    // another one while it handles the key: the list is copied and each
    // receiver is checked again before it is asked.
    const std::vector<CSTKHookManagerHookAble*> receivers = m_receivers;
    for (auto it = receivers.rbegin(); it != receivers.rend(); ++it) {
        if (!IsHooked(*it))
            continue;
        win::WPARAM w = wParam;
        win::LPARAM l = lParam;
        win::LRESULT result = 0;
        const int answer = (*it)->OnHookMessage(nullptr, message, w, l, result);
        if (answer == 1)
            return win::TRUE;
        if (answer == 2)
            return win::FALSE;
    }
    return win::TRUE;
}

void CSTKKeyboardManager::HookKeyboard(win::BOOL install) {
    setThreadHook(&m_hKeyboardHook, win::WH_KEYBOARD, &KeyboardProc, install);
}

void CSTKKeyboardManager::HookCallWndProc(win::BOOL install) {
    setThreadHook(&m_hCallWndProcHook, win::WH_CALLWNDPROC, &CallWndProc, install);
}

win::LRESULT CSTKKeyboardManager::KeyboardProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    CSTKKeyboardManager& self = Instance();
    const auto bits = static_cast<std::uint32_t>(lParam);
    const bool down = (bits & 0x80000000u) == 0;
    if (code == win::HC_ACTION && down && !self.m_receivers.empty()) {
        CSTKMouseManager& mouse = CSTKMouseManager::Instance();
        const bool alt = wParam == static_cast<win::WPARAM>(win::VK_MENU) && (bits & 0x20000000u) != 0;
        if (alt && mouse.m_nLock <= 0) {
            // The first press of Alt closes the menus and is swallowed; its
            // repeats go on untouched, so that holding Alt does not close a
            // menu opened meanwhile.
            if ((bits & 0x40000000u) != 0)
                return win::CallNextHookEx(self.m_hKeyboardHook, code, wParam, lParam);
            mouse.SendTrackLostAll();
            return 1;
        }
        if (self.ProcessKeyboardHooks(win::WM_KEYDOWN, wParam, lParam))
            return 1;
    }
    return win::CallNextHookEx(self.m_hKeyboardHook, code, wParam, lParam);
}

win::LRESULT CSTKKeyboardManager::CallWndProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    CSTKKeyboardManager& self = Instance();
    const auto* record = reinterpret_cast<const win::CWPSTRUCT*>(lParam);
    if (code == win::HC_ACTION && record && record->message == win::WM_ACTIVATEAPP && !record->wParam)
        CSTKMouseManager::Instance().SendTrackLostAll();
    return win::CallNextHookEx(self.m_hCallWndProcHook, code, wParam, lParam);
}

}  // namespace VNT
