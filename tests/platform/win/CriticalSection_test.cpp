/*
 * Checks that a critical section lets its owner enter again and keeps other threads out until the
 * last leave. One test watches a second thread block, the other lets four threads raise a plain
 * counter.
 */
#include "platform/win/CriticalSection.h"

#include "support/Eventually.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CriticalSection, OwnerMayEnterAgain) {
    win::CRITICAL_SECTION section;
    win::InitializeCriticalSection(&section);
    win::EnterCriticalSection(&section);
    win::EnterCriticalSection(&section);
    win::LeaveCriticalSection(&section);
    // Still held once: another thread must wait until the last leave.
    std::atomic<bool> entered{false};
    std::atomic<long> otherTid{0};
    std::thread other([&] {
        // Stored before the section is asked for, since the thread cannot report its id once it is
        // blocked; 0 means that it has not started yet.
        otherTid = gettid();
        win::CriticalSectionLock hold(&section);
        entered = true;
    });
    // Once the other thread sleeps, it waits for the section.
    EXPECT_TRUE(testing_support::eventually([&] { return otherTid != 0; }));
    EXPECT_TRUE(testing_support::eventuallyWaiting(otherTid));
    EXPECT_FALSE(entered);
    win::LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    win::DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads) {
    win::CRITICAL_SECTION section;
    win::InitializeCriticalSection(&section);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                win::CriticalSectionLock hold(&section);
                // Read and written in two steps on purpose: if two threads were inside together,
                // both could read 5 and both write 6, and the total would fall short of 4 * 20000
                // = 80000.
                const long seen = counter;
                counter = seen + 1;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    win::DeleteCriticalSection(&section);
}
