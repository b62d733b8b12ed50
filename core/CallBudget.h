// The budget of one engine call made on behalf of a caller that must not
// run away, such as a script: copying a tree, writing it out. The caller
// installs a budget on its thread for the call; the work counts each
// instance it copies or writes with the memory it is about to take, and
// every so many instances the budget's check runs, which throws to end the
// call when the caller's time or memory is spent. Without a budget on the
// thread the counting costs a test of one thread-local pointer.
#pragma once

#include <cstddef>

namespace VNT {

class CallBudget {
public:
    // The instances between two checks: a check reads a clock and counters,
    // so one per instance would slow a copy of a large tree.
    static constexpr std::size_t kStride = 256;
    // About what one instance costs at one stage of a copy: its element
    // tree, or the new instance with its property values.
    static constexpr std::size_t kInstanceBytes = 1024;

    // Installs the budget on this thread until its end (budgets nest).
    CallBudget();
    virtual ~CallBudget();
    CallBudget(const CallBudget&) = delete;
    CallBudget& operator=(const CallBudget&) = delete;

    // Counts one instance of work taking `bytes` of new memory against the
    // thread's budget, if any; may throw from its check.
    static void spend(std::size_t bytes = kInstanceBytes);

protected:
    // The work of this call so far: instances and their bytes. Throws (or
    // raises the caller's error) to end the call.
    virtual void check(std::size_t instances, std::size_t bytes) = 0;

private:
    CallBudget* previous;
    std::size_t instances = 0;
    std::size_t bytes = 0;
};

}  // namespace VNT
