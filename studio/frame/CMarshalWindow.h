// The bridge that brings engine events to the thread owning a window. Events
// are raised on whatever thread changes the world; a marshalled listener
// made on a window's thread copies each event into a heap object and posts
// it to that thread's hidden marshal window, which delivers the copy from
// its message loop and deletes it. One marshal window per thread, shared by
// every listener of that thread and destroyed with the last of them; events
// still queued then are deleted undelivered.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <mutex>

namespace VNT {

// A copied event on its way to the owning thread.
class EventDataBase {
public:
    virtual ~EventDataBase() = default;
    // Calls the listener with the copy; nothing once the listener is gone.
    virtual void deliver() = 0;
};

class CMarshalWindow {
public:
    // The message that carries an event (lParam the event object).
    static constexpr win::UINT WM_MARSHALED_EVENT = 0x0400 + 101;

    // The calling thread's window, made on first use; adds one reference.
    // Throws std::runtime_error when the window cannot be made.
    static CMarshalWindow* forCurrentThread();
    // Drops one reference; the last one destroys the window. Only on the
    // window's own thread.
    static void release(CMarshalWindow* window);

    // Queues the event for the owning thread, which then owns it; FALSE
    // (the event deleted) when it cannot be posted. Any thread.
    win::BOOL post(EventDataBase* event);

    // Guards the pending-event lists of the listeners bound to this window.
    std::recursive_mutex& lock() { return pendingLock; }
    win::HWND window() const { return hwnd; }
    std::uint32_t ownerThread() const { return threadId; }
    int references() const;

private:
    explicit CMarshalWindow(std::uint32_t threadId);
    ~CMarshalWindow() = default;
    CMarshalWindow(const CMarshalWindow&) = delete;
    CMarshalWindow& operator=(const CMarshalWindow&) = delete;

    static win::LRESULT procedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // Deletes the events still queued for this window, undelivered.
    void drain();

    int refCount = 0;
    std::uint32_t threadId;
    std::recursive_mutex pendingLock;
    win::HWND hwnd = nullptr;
};

}  // namespace VNT
