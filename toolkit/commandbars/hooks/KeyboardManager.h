// The thread's keyboard manager: while receivers are registered, a thread
// keyboard hook hands every key press of the thread to them (an open menu
// or a keyboard-driven bar owns the keyboard), and a call-window-procedure
// hook closes the tracked popups when the application is deactivated.
#pragma once

#include "platform/window/WinTypes.h"

#include <vector>

namespace VNT {

class CSTKHookManagerHookAble;

class CSTKKeyboardManager {
public:
    // The calling thread's manager.
    static CSTKKeyboardManager& Instance();
    ~CSTKKeyboardManager();
    CSTKKeyboardManager(const CSTKKeyboardManager&) = delete;
    CSTKKeyboardManager& operator=(const CSTKKeyboardManager&) = delete;

    // Installs the hooks with the first receiver; a receiver is kept once.
    void AddHook(CSTKHookManagerHookAble* receiver);
    // Removes the hooks with the last receiver.
    void RemoveHook(CSTKHookManagerHookAble* receiver);
    win::BOOL IsHooked(const CSTKHookManagerHookAble* receiver) const;
    // Asks the receivers, newest first: the first answer 1 gives TRUE
    // (swallow), 2 gives FALSE (let the key through); TRUE when nobody
    // answered.
    win::BOOL ProcessKeyboardHooks(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void HookKeyboard(win::BOOL install);
    void HookCallWndProc(win::BOOL install);
    win::BOOL IsKeyboardHookInstalled() const { return m_hKeyboardHook != nullptr; }

private:
    CSTKKeyboardManager() = default;
    static win::LRESULT KeyboardProc(int code, win::WPARAM wParam, win::LPARAM lParam);
    static win::LRESULT CallWndProc(int code, win::WPARAM wParam, win::LPARAM lParam);

    win::HHOOK m_hKeyboardHook = nullptr;
    win::HHOOK m_hCallWndProcHook = nullptr;
    std::vector<CSTKHookManagerHookAble*> m_receivers;
};

}  // namespace VNT
