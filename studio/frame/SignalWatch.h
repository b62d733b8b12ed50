// SIGINT and SIGTERM in the studio's message loop: each becomes a thread
// message on the UI thread that made the watch, and whatever loop of that
// thread takes the message (a message box's or a drag's too, which drop a
// message of no window) hands it to the handler. The watch makes the
// thread's queue before it starts watching, so a signal that comes at any
// moment waits in the queue; the program blocks the signals from its start
// (platform/win/CloseSignals.h). Make it on the UI thread, once.
#pragma once

#include "platform/window/WinTypes.h"

#include <functional>
#include <memory>

namespace VNT {

class SignalWatch {
public:
    // Each signal posts `message` (wParam the signal) to this thread.
    explicit SignalWatch(win::UINT message);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // From now on a close signal goes to `close`, on this thread, from the
    // loop that takes its message; one taken before is posted again.
    void handleWith(std::function<void(int)> close);

private:
    // The thread's message hook: takes the close message from any loop.
    static win::LRESULT takeCloseMessage(int code, win::WPARAM remove, win::LPARAM lParam);

    struct State;
    std::unique_ptr<State> state;
};

}  // namespace VNT
