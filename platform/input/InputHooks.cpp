#include "platform/input/InputHooks.h"

#include "platform/input/InputDevice.h"
#include "platform/win/Threads.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace win {

namespace {

// Every device, guarded by one lock that the hooks hold while they feed a
// device: a device released on another thread leaves the list only once no
// hook is using it.
std::mutex gLock;
std::vector<InputDevice*> gDevices;

// The hooks of this thread, installed with its first device and kept for
// the thread's life.
struct ThreadHooks {
    bool installed = false;
    HHOOK keyboard = nullptr;
    HHOOK mouse = nullptr;
    HHOOK message = nullptr;
    HHOOK call = nullptr;
};

thread_local ThreadHooks tHooks;

// Calls f with each device of this thread (of the kind, unless any), under
// the registry's lock.
template <class F>
void forDevices(bool any, InputDevice::Kind kind, F f) {
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(gLock);
    for (InputDevice* d : gDevices)
        if (d->thread() == thread && (any || d->kind() == kind))
            f(d);
}

LRESULT keyboardHook(int code, WPARAM vk, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto l = static_cast<std::uint32_t>(lParam);
        const DWORD dik = ((l >> 16) & 0x7F) | ((l & (1u << 24)) ? 0x80u : 0u);
        const bool down = !(l & (1u << 31));
        const bool repeat = down && (l & (1u << 30));
        if ((dik & 0x7F) != 0 && !repeat)
            forDevices(false, InputDevice::Kind::Keyboard,
                       [&](InputDevice* d) { d->keyEvent(dik, down, GetTickCount()); });
    }
    (void)vk;
    return CallNextHookEx(tHooks.keyboard, code, vk, lParam);
}

LRESULT mouseHook(int code, WPARAM message, LPARAM lParam) {
    bool eat = false;
    if (code == HC_ACTION && lParam) {
        const auto* m = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        const DWORD now = GetTickCount();
        forDevices(false, InputDevice::Kind::Mouse, [&](InputDevice* d) {
            // A wheel turn is no move (its point need not be the pointer's);
            // it is taken when its message is retrieved.
            if (message == WM_MOUSEWHEEL)
                return;
            d->pointerAt(m->pt, now);
            switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: d->buttonEvent(0, true, now); break;
            case WM_LBUTTONUP: d->buttonEvent(0, false, now); break;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK: d->buttonEvent(1, true, now); break;
            case WM_RBUTTONUP: d->buttonEvent(1, false, now); break;
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK: d->buttonEvent(2, true, now); break;
            case WM_MBUTTONUP: d->buttonEvent(2, false, now); break;
            default: break;
            }
            // An exclusive mouse takes the pointer from the windows.
            eat = eat || d->holdsExclusively();
        });
    }
    const LRESULT next = CallNextHookEx(tHooks.mouse, code, message, lParam);
    return eat ? 1 : next;
}

// The wheel's turn shows only in its message, as it is retrieved.
LRESULT messageHook(int code, WPARAM remove, LPARAM lParam) {
    if (code == HC_ACTION && remove == PM_REMOVE && lParam) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == WM_MOUSEWHEEL) {
            const int delta = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(msg->wParam)));
            bool eat = false;
            forDevices(false, InputDevice::Kind::Mouse, [&](InputDevice* d) {
                d->wheelEvent(delta, GetTickCount());
                eat = eat || d->holdsExclusively();
            });
            // The retrieved message may be changed: an exclusive mouse
            // leaves the windows nothing.
            if (eat)
                reinterpret_cast<MSG*>(lParam)->message = WM_NULL;
        }
    }
    return CallNextHookEx(tHooks.message, code, remove, lParam);
}

// Focus changes decide exclusive foreground acquisition.
LRESULT callHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && lParam) {
        const auto* c = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (c->message == WM_SETFOCUS || c->message == WM_KILLFOCUS) {
            const HWND focus = c->message == WM_SETFOCUS ? c->hwnd : reinterpret_cast<HWND>(c->wParam);
            forDevices(true, InputDevice::Kind::Keyboard, [&](InputDevice* d) { d->focusMoved(focus); });
        }
    }
    return CallNextHookEx(tHooks.call, code, wParam, lParam);
}

}  // namespace

void attachDevice(InputDevice* device) {
    if (!tHooks.installed) {
        tHooks.keyboard = SetWindowsHookEx(WH_KEYBOARD, keyboardHook, nullptr, 0);
        tHooks.mouse = SetWindowsHookEx(WH_MOUSE, mouseHook, nullptr, 0);
        tHooks.message = SetWindowsHookEx(WH_GETMESSAGE, messageHook, nullptr, 0);
        tHooks.call = SetWindowsHookEx(WH_CALLWNDPROC, callHook, nullptr, 0);
        tHooks.installed = true;
    }
    std::lock_guard<std::mutex> guard(gLock);
    gDevices.push_back(device);
}

void detachDevice(InputDevice* device) {
    std::lock_guard<std::mutex> guard(gLock);
    gDevices.erase(std::remove(gDevices.begin(), gDevices.end(), device), gDevices.end());
}

}  // namespace win
