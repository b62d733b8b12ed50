// Window subclassing for command bars: a receiver registered for a window
// sees that window's messages before its own procedure. One sink per
// window holds the receivers and the procedure it replaced; the sink goes
// away with its last receiver or when the window is destroyed.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

// The base of every receiver of hooked messages.
class CSTKHookManagerHookAble {
public:
    virtual ~CSTKHookManagerHookAble();
    // 0: not handled, ask the next receiver; 1: consumed, the result is the
    // answer and the window's procedure is not called; 2: stop asking,
    // the window's procedure gets the message.
    virtual int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                              win::LRESULT& result) = 0;

    // Deleted when it is removed from a window.
    win::BOOL m_bAutoDeleteHook = win::FALSE;
};

class CSTKHookManager {
public:
    static CSTKHookManager& Instance();

    // Subclasses the window on its first receiver; a receiver already
    // registered for the window is not added twice.
    void SetHook(win::HWND hwnd, CSTKHookManagerHookAble* receiver);
    void RemoveHook(win::HWND hwnd, CSTKHookManagerHookAble* receiver);
    // Removes the receiver from every window.
    void RemoveAll(CSTKHookManagerHookAble* receiver);
    // Puts the window's procedure back and forgets its receivers.
    void RemoveSink(win::HWND hwnd);
    win::BOOL IsHooked(win::HWND hwnd) const;
    int GetReceiverCount(win::HWND hwnd) const;

private:
    CSTKHookManager() = default;
};

}  // namespace VNT
