/*
 * Watches mouse presses on behalf of one target window, such as a popup, and takes the focus away
 * from it when a press lands outside. Setting a target installs the hook and clearing it removes
 * the hook; the target is shared by all threads, but the hook handle belongs to one.
 */
#include "toolkit/common/system/MouseHookTarget.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <atomic>

namespace VNT {

namespace {

std::atomic<win::HWND> g_target{nullptr};
// The hook of the thread that set the target.
thread_local win::HHOOK g_targetHook = nullptr;

bool targetHookIsButtonDown(win::WPARAM message) {
    switch (message) {
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
    case win::WM_NCLBUTTONDOWN:
    case win::WM_NCRBUTTONDOWN:
    case win::WM_NCMBUTTONDOWN: return true;
    default: return false;
    }
}

// A press outside the target moves the focus to the target's owner (its
// parent when it has none), which ends the popup, and is swallowed.
win::LRESULT targetMouseHook(int code, win::WPARAM wParam, win::LPARAM lParam) {
    // Read once, so every check below concerns the same window even if the target changes
    // meanwhile.
    const win::HWND target = g_target.load();
    if (code == win::HC_ACTION && target && win::IsWindow(target) && targetHookIsButtonDown(wParam)) {
        const auto* info = reinterpret_cast<const win::MOUSEHOOKSTRUCT*>(lParam);
        win::RECT rect{};
        win::GetWindowRect(target, &rect);
        const win::POINT pt = info->pt;
        // Both sides are in screen coordinates, and the right and bottom edges count as outside.
        if (pt.x < rect.left || pt.x >= rect.right || pt.y < rect.top || pt.y >= rect.bottom) {
            win::HWND focus = win::GetWindow(target, win::GW_OWNER);
            if (!focus)
                focus = win::GetParent(target);
            if (focus)
                win::SetFocus(focus);
            // A nonzero result stops the press from reaching the window under it.
            return 1;
        }
    }
    return win::CallNextHookEx(g_targetHook, code, wParam, lParam);
}

}  // namespace

void STKSetMouseHookTarget(win::HWND target) {
    if (target) {
        // Changing from one target to another on this thread reuses the installed hook.
        if (!g_targetHook)
            g_targetHook = win::SetWindowsHookEx(win::WH_MOUSE, &targetMouseHook, nullptr, 0);
    } else if (g_targetHook) {
        // Clear the target on the thread that set it, because the handle is thread-local.
        win::UnhookWindowsHookEx(g_targetHook);
        g_targetHook = nullptr;
    }
    g_target.store(target);
}

win::HWND STKGetMouseHookTarget() { return g_target.load(); }
win::BOOL STKIsMouseHookTargetSet() { return g_target.load() != nullptr; }

}  // namespace VNT
