// Runs callbacks on the thread that owns the marshaller. Code on a script,
// run or worker thread that must touch a window packs its work into a
// callback and posts it to the user-interface thread's marshaller; that
// thread runs it from its ordinary message loop, one callback per message,
// in the order the callbacks were posted. The poster never waits and never
// learns what the callback did: a callback that throws has its text printed
// as an error, and the next one still runs.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace VNT {

class Marshaller {
public:
    using Callback = std::function<void()>;
    // The message each posted callback is delivered by.
    static constexpr win::UINT kRunNextMessage = 1125;

    // The calling thread's marshaller, made with its hidden window on the
    // first call from that thread; never null, kept until the process ends.
    // Throws std::runtime_error when the window cannot be made.
    static Marshaller* forCurrentThread();

    // Queues a copy of the callback and posts one message to the window;
    // returns at once. Any thread.
    void post(Callback callback);
    // Runs the callback at the front of the queue (the window's handler of
    // kRunNextMessage).
    void runNext();

    win::HWND window() const { return hwnd; }
    std::uint32_t ownerThread() const { return threadId; }

    ~Marshaller() = default;

private:
    Marshaller();
    Marshaller(const Marshaller&) = delete;
    Marshaller& operator=(const Marshaller&) = delete;

    std::mutex queueLock;
    std::deque<Callback> queue;
    int useCount = 0;
    std::uint32_t threadId;
    win::HWND hwnd = nullptr;
};

// The user-interface thread's marshaller, set once at start-up.
Marshaller* uiMarshaller();
void setUiMarshaller(Marshaller* marshaller);

}  // namespace VNT
