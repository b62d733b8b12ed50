#include "physics/kernel/KernelWorkers.h"

#include "physics/kernel/Kernel.h"
#include "platform/crash/ThreadSignalStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sched.h>

using namespace VNT;

// Every index is visited exactly once, by parts that do not overlap, for
// more parts than items, fewer and equal; runs follow each other on the same
// threads.
TEST(KernelWorkers, EveryIndexOnceInEveryRun) {
    struct Case {
        int threads;
        int n;
    } cases[] = {{1, 0}, {1, 5}, {3, 0}, {3, 2}, {3, 3}, {4, 1000}, {8, 7}, {8, 4099}};
    for (const Case& c : cases) {
        KernelWorkers workers(c.threads);
        EXPECT_EQ(c.threads, workers.getThreadCount());
        for (int run = 0; run < 50; ++run) {
            std::vector<int> visits(static_cast<std::size_t>(c.n), 0);
            workers.run(c.n, [&visits](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    ++visits[static_cast<std::size_t>(i)];
            });
            for (int i = 0; i < c.n; ++i)
                ASSERT_EQ(1, visits[static_cast<std::size_t>(i)])
                    << c.threads << " threads, " << c.n << " items, run " << run << ", index " << i;
        }
    }
}

// Runs far apart find the helpers asleep and wake them, and a caller whose
// part ends long before a helper's waits for it: no part is lost or run twice.
TEST(KernelWorkers, RunsAfterIdleTimeAndSlowParts) {
    KernelWorkers workers(3);
    for (int run = 0; run < 4; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(run % 2 == 0 ? 15 : 0));
        std::vector<std::atomic<int>> visits(30);
        workers.run(30, [&visits](int begin, int end) {
            if (begin > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
            for (int i = begin; i < end; ++i)
                ++visits[static_cast<std::size_t>(i)];
        });
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(1, visits[static_cast<std::size_t>(i)].load()) << "run " << run << ", index " << i;
    }
}

// The cores are those the thread may run on, not those of the machine: a
// process held to one core gets a kernel without helpers by default.
TEST(KernelWorkers, CountsOnlyTheCoresItMayRunOn) {
    EXPECT_GE(KernelWorkers::availableCores(), 1);
    int held = 0, kernelThreads = 0;
    std::thread probe([&held, &kernelThreads] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            return;
        held = KernelWorkers::availableCores();
        kernelThreads = Kernel(nullptr).getThreadCount();
    });
    probe.join();
    if (held == 0)
        GTEST_SKIP() << "the thread's cores cannot be narrowed here";
    EXPECT_EQ(1, held);
    EXPECT_EQ(1, kernelThreads);
}

namespace {

// A stack overflow in a part on a helper still leaves a crash dump: each
// helper runs on an alternate signal stack of its own.
TEST(KernelWorkers, HelpersRunOnTheirOwnSignalStack) {
    KernelWorkers workers(4);
    std::vector<int> covered(4, -1);
    workers.run(4, [&covered](int begin, int end) {
        for (int i = begin; i < end; ++i)
            covered[static_cast<std::size_t>(i)] = crash::ThreadSignalStack::coversCallingThread() ? 1 : 0;
    });
    // Part 0 is the caller's own thread, which the program's start set up.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(covered[static_cast<std::size_t>(i)], 1) << "helper " << i;
}

}  // namespace
