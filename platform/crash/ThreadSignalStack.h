// An alternate signal stack for the calling thread while the object lives.
// The crash handler runs on the alternate stack of the thread that crashed;
// a thread without one that overflows its own stack dies before the handler
// can write a dump. Every thread the program starts makes one of these
// first thing in its body (the installing thread has the handler's own).
//
// The stack is mapped with a guard page below it. The object must be made
// and destroyed on the same thread; on destruction the thread gets back
// the alternate stack it had before (one a sanitizer gave it, or none).
// When no stack can be mapped or set, the thread keeps what it had and
// active() answers false.
#pragma once

#include <cstddef>

namespace crash {

class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    // Whether this object's stack is the thread's alternate stack.
    bool active() const { return active_; }

    // Whether the calling thread's alternate stack is one that a
    // ThreadSignalStack set (and still holds).
    static bool coversCallingThread();

    // The usable size of each stack: room for the crash handler's dump.
    static constexpr std::size_t kSize = 256 * 1024;

private:
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    void* previousBase_ = nullptr;
    std::size_t previousSize_ = 0;
    int previousFlags_ = 0;
    bool active_ = false;
};

}  // namespace crash
