/*
 * Carries events from other threads to a chosen thread through a hidden window that the target
 * thread owns, with one shared, reference-counted window per thread. A thread takes its window
 * with forCurrentThread, and post then queues an event that the thread's message loop hands to
 * procedure, which delivers and deletes it. The last release destroys the window, which discards
 * undelivered events and then deletes the object. The target thread must pump messages, or nothing
 * is delivered.
 */
#include "studio/frame/CMarshalWindow.h"

#include "platform/win/Threads.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <map>
#include <stdexcept>

namespace VNT {

namespace {

const char kClassName[] = "VantorMarshalWindow";

// Guards the map and every reference count; never held while messages are
// dispatched.
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::uint32_t, CMarshalWindow*>& registry() {
    static auto* map = new std::map<std::uint32_t, CMarshalWindow*>;
    return *map;
}

}  // namespace

CMarshalWindow::CMarshalWindow(std::uint32_t threadId) : threadId(threadId) {
    // Registers the class once per process. A failure shows up later as a null hwnd, which
    // forCurrentThread turns into an exception.
    static const bool registered = [] {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &CMarshalWindow::procedure;
        wc.lpszClassName = kClassName;
        return win::RegisterClass(&wc) != 0;
    }();
    (void)registered;
    hwnd = win::CreateWindowEx(0, kClassName, nullptr, win::WS_POPUP, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                               win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (hwnd)
        win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
}

CMarshalWindow* CMarshalWindow::forCurrentThread() {
    std::lock_guard<std::mutex> lock(registryLock());
    const std::uint32_t id = win::GetCurrentThreadId();
    // The lookup inserts a null entry for a new thread, so the failure path has to erase it again.
    CMarshalWindow*& entry = registry()[id];
    if (!entry) {
        auto* made = new CMarshalWindow(id);
        if (!made->hwnd) {
            delete made;
            registry().erase(id);
            throw std::runtime_error("Unable to create the marshal window");
        }
        entry = made;
    }
    ++entry->refCount;
    return entry;
}

// Two forCurrentThread calls need two releases: the count goes 2, 1, 0, and only the last
// destroys. That last one must run on the window's own thread, since Windows lets no other thread
// destroy it.
void CMarshalWindow::release(CMarshalWindow* window) {
    if (!window)
        return;
    win::HWND destroy = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryLock());
        if (--window->refCount == 0) {
            registry().erase(window->threadId);
            destroy = window->hwnd;
        }
    }
    // The window's final message deletes the object.
    if (destroy)
        win::DestroyWindow(destroy);
}

int CMarshalWindow::references() const {
    std::lock_guard<std::mutex> lock(registryLock());
    return refCount;
}

// Takes ownership of the event either way: on failure it is already deleted when this returns
// false.
win::BOOL CMarshalWindow::post(EventDataBase* event) {
    const win::BOOL posted = win::PostMessage(hwnd, WM_MARSHALED_EVENT, 0, reinterpret_cast<win::LPARAM>(event));
    if (!posted)
        delete event;
    return posted;
}

void CMarshalWindow::drain() {
    std::lock_guard<std::recursive_mutex> lock(pendingLock);
    win::MSG msg{};
    while (win::PeekMessage(&msg, hwnd, WM_MARSHALED_EVENT, WM_MARSHALED_EVENT, win::PM_REMOVE))
        delete reinterpret_cast<EventDataBase*>(msg.lParam);
}

win::LRESULT CMarshalWindow::procedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    auto* self = reinterpret_cast<CMarshalWindow*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
    switch (message) {
    case WM_MARSHALED_EVENT:
        if (auto* event = reinterpret_cast<EventDataBase*>(lParam)) {
            struct Deleter {
                EventDataBase* event;
                // Frees the event even when deliver throws.
                ~Deleter() { delete event; }
            } owner{event};
            event->deliver();
        }
        return 0;
    case win::WM_DESTROY:
        // Null for messages sent while CreateWindowEx is still running, before the constructor
        // stores the pointer.
        if (self)
            self->drain();
        break;
    case win::WM_NCDESTROY:
        if (self) {
            win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, 0);
            delete self;
        }
        break;
    default: break;
    }
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace VNT
