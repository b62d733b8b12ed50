/*
 * Checks thread numbers, priority levels and thread names. Tests that change a thread's state do
 * it on a short-lived thread and join that before going on, so the main thread keeps its own
 * priority and name.
 */
#include "platform/win/Threads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

TEST(Threads, ThreadIdsDifferBetweenThreads) {
    const std::uint32_t mine = win::GetCurrentThreadId();
    std::uint32_t other = 0;
    // The join comes before other is read, so the two threads need no lock.
    std::thread([&] { other = win::GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, win::GetCurrentThreadId());
}

// Lowering is always allowed; the level reads back and concerns only the
// thread that set it.
TEST(Threads, PriorityIsPerThreadAndReadsBack) {
    const int mainBefore = win::GetCurrentThreadPriority();
    for (int level : {win::THREAD_PRIORITY_BELOW_NORMAL, win::THREAD_PRIORITY_LOWEST, win::THREAD_PRIORITY_IDLE}) {
        // 99 is none of the levels tried, so a match must come from the getter.
        int seen = 99;
        bool set = false;
        std::thread([&] {
            set = win::SetCurrentThreadPriority(level);
            seen = win::GetCurrentThreadPriority();
        }).join();
        EXPECT_TRUE(set) << level;
        EXPECT_EQ(seen, level);
    }
    EXPECT_EQ(win::GetCurrentThreadPriority(), mainBefore);
}

TEST(Threads, UnknownLevelIsRefused) {
    std::thread([] {
        EXPECT_FALSE(win::SetCurrentThreadPriority(7));
        EXPECT_EQ(win::GetCurrentThreadPriority(), win::THREAD_PRIORITY_NORMAL);
    }).join();
}

TEST(Threads, DescriptionNamesTheSystemThread) {
    std::thread([] {
        win::SetCurrentThreadDescription("vnt_a_rather_long_thread_name");
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        // Linux keeps 15 characters of a thread name plus the terminator, so the 29 given here are
        // cut.
        EXPECT_STREQ(name, "vnt_a_rather_lo");
    }).join();
}
