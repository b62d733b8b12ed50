#include "physics/kernel/KernelWorkers.h"

#include "physics/FloatMode.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/kernel/Kernel.h"
#include "platform/crash/ThreadSignalStack.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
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
// helper runs on an alternate signal stack of its own. The caller's thread
// (set up by the program's start, not here) may take any chunk, so only the
// chunks the helpers took are looked at; the caller's first chunk waits
// until a helper has taken one.
TEST(KernelWorkers, HelpersRunOnTheirOwnSignalStack) {
    KernelWorkers workers(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> covered(64, -1);
    std::atomic<bool> helperIn{false};
    workers.run(64, [&covered, &helperIn, caller](int begin, int end) {
        if (std::this_thread::get_id() == caller) {
            testing_support::eventually([&] { return helperIn.load(); });
            return;
        }
        for (int i = begin; i < end; ++i)
            covered[static_cast<std::size_t>(i)] = crash::ThreadSignalStack::coversCallingThread() ? 1 : 0;
        helperIn = true;
    });
    int onHelpers = 0;
    for (int c : covered) {
        EXPECT_NE(c, 0);
        onHelpers += c == 1 ? 1 : 0;
    }
    EXPECT_GT(onHelpers, 0) << "no helper took a chunk";
}

// A helper the system holds back in the middle of a chunk keeps the run
// waiting for that chunk only: the caller takes every chunk not yet begun,
// its own and the helper's.
TEST(KernelWorkers, AHeldBackHelperHoldsOnlyTheChunkItIsIn) {
    KernelWorkers workers(2);
    const std::thread::id caller = std::this_thread::get_id();
    const int n = 2 * KernelWorkers::kChunksPerThread * 10;
    int held = 0;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(n));
        std::atomic<int> onHelper{0}, onCaller{0};
        std::atomic<bool> heldOnce{false};
        workers.run(n, [&](int begin, int end) {
            // The helper's first chunk holds until the caller has taken
            // every other one, and the caller starts once the helper holds
            // it, however the threads are scheduled; only a helper that
            // never comes or a caller that leaves chunks to the helper
            // reaches a bound.
            if (std::this_thread::get_id() != caller) {
                onHelper += end - begin;
                if (!heldOnce.exchange(true))
                    testing_support::eventually([&] { return onCaller.load() >= n - (end - begin); });
            } else {
                testing_support::eventually([&] { return heldOnce.load(); });
                onCaller += end - begin;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (int i = begin; i < end; ++i)
                ++visits[static_cast<std::size_t>(i)];
        });
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(1, visits[static_cast<std::size_t>(i)].load()) << "run " << run << ", index " << i;
        EXPECT_LE(onHelper.load(), n / (2 * KernelWorkers::kChunksPerThread)) << "run " << run;
        held += heldOnce.load() ? 1 : 0;
    }
    EXPECT_GT(held, 0) << "the helper never took a chunk";
}

// Only as many threads as are active take part, the caller's among them;
// the count is held between 1 and the pool's threads.
TEST(KernelWorkers, OnlyTheActiveThreadsTakePart) {
    KernelWorkers workers(4);
    const struct { int active, expected; } cases[] = {{1, 1}, {2, 2}, {4, 4}, {9, 4}, {0, 1}};
    for (const auto& c : cases) {
        workers.setActive(c.active);
        EXPECT_EQ(c.expected, workers.getActive());
        std::mutex mutex;
        std::set<std::thread::id> seen;
        for (int run = 0; run < 30; ++run) {
            std::vector<int> visits(100, 0);
            workers.run(100, [&](int begin, int end) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    seen.insert(std::this_thread::get_id());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                for (int i = begin; i < end; ++i)
                    ++visits[static_cast<std::size_t>(i)];
            });
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(1, visits[static_cast<std::size_t>(i)]) << c.active << " active, index " << i;
        }
        EXPECT_LE(static_cast<int>(seen.size()), c.expected) << c.active << " active";
        EXPECT_EQ(1u, seen.count(std::this_thread::get_id())) << "the caller takes part";
    }
}

// The usage figures count what the runs cost the caller: runs on one thread
// (or with fewer items than threads) are not handed out and count nothing;
// every handed-out run counts its chunks, the helpers' share of them, and
// the caller's wait for a helper that holds a chunk after the caller's own
// are done.
TEST(KernelWorkers, UsageCountsRunsChunksAndTheCallersWait) {
    KernelWorkers alone(1);
    alone.run(100, [](int, int) {});
    EXPECT_EQ(0, alone.getUsage().runs);
    EXPECT_EQ(0, alone.getUsage().chunks);

    KernelWorkers workers(2);
    workers.run(1, [](int, int) {});
    EXPECT_EQ(0, workers.getUsage().runs) << "a run too small to share";

    const std::thread::id caller = std::this_thread::get_id();
    const int n = 2 * KernelWorkers::kChunksPerThread;
    const auto hold = std::chrono::milliseconds(60);
    int runs = 0;
    bool helperHeld = false;
    for (; runs < 20 && !helperHeld; ++runs) {
        std::atomic<bool> held{false};
        std::atomic<int> callerChunks{0};
        workers.run(n, [&](int, int) {
            // The helper's first chunk holds until the caller has run every
            // other chunk, then for `hold` more: the caller waits for it all
            // that time, however the threads were scheduled before.
            if (std::this_thread::get_id() != caller) {
                if (!held.exchange(true)) {
                    testing_support::eventually([&] { return callerChunks.load() >= n - 1; });
                    std::this_thread::sleep_for(hold);
                }
                return;
            }
            // The caller starts once the helper has taken a chunk.
            testing_support::eventually([&] { return held.load(); });
            ++callerChunks;
        });
        helperHeld = held.load();
    }
    ASSERT_TRUE(helperHeld) << "the helper never took a chunk";
    const KernelWorkers::Usage u = workers.getUsage();
    EXPECT_EQ(runs, u.runs);
    EXPECT_EQ(static_cast<std::int64_t>(runs) * n, u.chunks);
    EXPECT_GE(u.helperChunks, 1);
    EXPECT_GE(u.waitSeconds, 0.5 * std::chrono::duration<double>(hold).count());
    EXPECT_GE(u.runSeconds, u.waitSeconds);
}

}  // namespace

// Every chunk computes in the kernel's floating-point mode, whichever thread
// takes it (the caller's included), and the caller has its own mode back
// after the run.
TEST(KernelWorkers, EveryChunkComputesInTheKernelsMode) {
    const unsigned int callerMode = 0x1f80u;
    for (int threads : {1, 4}) {
        KernelWorkers workers(threads);
        const test::FloatControlScope caller(callerMode);
        for (int run = 0; run < 20; ++run) {
            std::vector<int> on(64, -1);
            workers.run(64, [&on](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    on[static_cast<std::size_t>(i)] = FlushDenormals::isOn() ? 1 : 0;
            });
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(1, on[static_cast<std::size_t>(i)]) << threads << " threads, run " << run << ", index " << i;
            ASSERT_EQ(callerMode, test::floatControl()) << threads << " threads, run " << run;
        }
    }
}
