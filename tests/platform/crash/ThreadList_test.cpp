/*
 * Checks that the thread listing finds both the calling thread and a live worker, and that the
 * blocked-signal query answers per thread and per signal. The worker blocks two signals, publishes
 * its id and spins, so the queries run while its mask no longer changes. After the join, the
 * listing is polled until that id is gone.
 */
#include "platform/crash/ThreadList.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<long> threadsNow() {
    std::vector<long> ids;
    crash::forEachThread([](long tid, void* data) { static_cast<std::vector<long>*>(data)->push_back(tid); }, &ids);
    return ids;
}

TEST(ThreadList, ListsTheThreadsAndReadsWhatEachBlocks) {
    std::atomic<long> tid{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR2);
        sigaddset(&set, SIGRTMAX - 1);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        // Stored only after the mask is set: once the main thread sees a nonzero id, both signals
        // are already blocked.
        tid = gettid();
        while (!done)
            std::this_thread::yield();
    });
    while (!tid)
        std::this_thread::yield();

    const std::vector<long> ids = threadsNow();
    EXPECT_NE(std::find(ids.begin(), ids.end(), gettid()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), tid.load()), ids.end());

    // With signals numbered 1 to 64, as on common Linux targets, 0 and 65 fall just outside the
    // two ends and must read as not blocked, while SIGRTMAX - 1 reaches the upper half of a 64-bit
    // mask.
    const struct {
        long tid;
        int signal;
        bool blocked;
    } cases[] = {
        {tid, SIGUSR2, true},
        {tid, SIGRTMAX - 1, true},
        {tid, SIGUSR1, false},
        {gettid(), SIGUSR2, false},
        {0x7ffffff0, SIGUSR2, false},  // no such thread
        {tid, 0, false},
        {tid, 65, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crash::threadBlocksSignal(c.tid, c.signal), c.blocked) << c.tid << " " << c.signal;

    done = true;
    worker.join();
    // The kernel drops a joined thread's entry a little after the join
    // returns: wait for it to go; only a thread that stays listed reaches
    // the bound.
    const auto listed = [&] {
        const std::vector<long> now = threadsNow();
        return std::find(now.begin(), now.end(), tid.load()) != now.end();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (listed() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(listed()) << "the joined thread " << tid.load() << " is still listed";
}

}  // namespace
