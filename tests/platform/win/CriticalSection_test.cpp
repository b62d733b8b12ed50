#include "platform/win/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CriticalSection, OwnerMayEnterAgain) {
    win::CRITICAL_SECTION section;
    win::InitializeCriticalSection(&section);
    win::EnterCriticalSection(&section);
    win::EnterCriticalSection(&section);
    win::LeaveCriticalSection(&section);
    // Still held once: another thread must wait until the last leave.
    bool entered = false;
    std::thread other([&] {
        win::CriticalSectionLock hold(&section);
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
                const long seen = counter;
                counter = seen + 1;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    win::DeleteCriticalSection(&section);
}
