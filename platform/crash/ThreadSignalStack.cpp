#include "platform/crash/ThreadSignalStack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace crash {

namespace {

// The stack this thread's ThreadSignalStack set, null for none.
thread_local void* ownStack = nullptr;

std::size_t pageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

ThreadSignalStack::ThreadSignalStack() {
    stack_t previous{};
    if (::sigaltstack(nullptr, &previous) != 0)
        return;
    // Running on the alternate stack (inside a handler) it cannot change.
    if (previous.ss_flags & SS_ONSTACK)
        return;
    const std::size_t guard = pageSize();
    mappingSize_ = guard + kSize;
    void* mapping =
        ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    mapping_ = mapping;
    // The stack grows down: an overflow of the handler meets the guard.
    ::mprotect(mapping_, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping_) + guard;
    stack.ss_size = kSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping_, mappingSize_);
        mapping_ = nullptr;
        return;
    }
    previousBase_ = previous.ss_sp;
    previousSize_ = previous.ss_size;
    previousFlags_ = previous.ss_flags;
    ownStack = stack.ss_sp;
    active_ = true;
}

ThreadSignalStack::~ThreadSignalStack() {
    if (!active_)
        return;
    stack_t back{};
    if (previousFlags_ & SS_DISABLE) {
        back.ss_flags = SS_DISABLE;
    } else {
        back.ss_sp = previousBase_;
        back.ss_size = previousSize_;
    }
    // The stack is unmapped only once the thread no longer uses it.
    if (::sigaltstack(&back, nullptr) != 0)
        return;
    ownStack = nullptr;
    ::munmap(mapping_, mappingSize_);
}

bool ThreadSignalStack::coversCallingThread() {
    stack_t current{};
    return ownStack && ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
           current.ss_sp == ownStack;
}

}  // namespace crash
