#include "physics/kernel/KernelWorkers.h"

#include "platform/crash/ThreadSignalStack.h"

#include <chrono>

#if defined(__linux__)
#include <sched.h>
#endif

#include <immintrin.h>

namespace VNT {

namespace {

// A kernel step runs dozens of parts a few hundred microseconds apart, with
// work on the caller's thread alone in between: a waiting thread keeps
// polling this long before it sleeps, so that the next part finds it awake.
// Between world steps the threads sleep. It polls with the processor's pause
// for the first rounds and then gives its core away between polls (on a
// busy machine the thread it waits for may share the core).
const std::chrono::microseconds kPollTime(2000);
const int kPauseRounds = 8;

// Polls until done() or the poll time has passed; answers done().
template <class Done>
bool pollUntil(Done done) {
    for (int round = 0; round < kPauseRounds; ++round) {
        for (int i = 0; i < 32; ++i) {
            if (done())
                return true;
            _mm_pause();
        }
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (done())
            return true;
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() - start > kPollTime)
            return done();
    }
}

}  // namespace

int KernelWorkers::availableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

KernelWorkers::KernelWorkers(int threads) {
    for (int i = 1; i < threads; ++i)
        workers.emplace_back([this, i] { work(i); });
}

KernelWorkers::~KernelWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        generation.fetch_add(1);
    }
    wake.notify_all();
    for (std::thread& t : workers)
        t.join();
}

void KernelWorkers::part(int n, int parts, int index, int& begin, int& end) {
    begin = static_cast<int>(static_cast<std::int64_t>(n) * index / parts);
    end = static_cast<int>(static_cast<std::int64_t>(n) * (index + 1) / parts);
}

void KernelWorkers::run(int n, const Task& t) {
    const int parts = getThreadCount();
    if (parts == 1 || n < parts) {
        t(0, n);
        return;
    }
    task = &t;
    count = n;
    pending.store(parts - 1);
    // A sleeping helper is woken under the mutex: it counted itself as a
    // sleeper and tested the generation under it, so either it sees the new
    // generation or it is waiting when the notification comes.
    generation.fetch_add(1);
    if (sleepers.load() > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
    int begin, end;
    part(n, parts, 0, begin, end);
    t(begin, end);
    if (!pollUntil([this] { return pending.load() == 0; })) {
        std::unique_lock<std::mutex> lock(mutex);
        callerSleeping = true;
        done.wait(lock, [this] { return pending.load() == 0; });
        callerSleeping = false;
    }
}

void KernelWorkers::work(int index) {
    // A stack overflow in a part still leaves a crash dump.
    const crash::ThreadSignalStack signalStack;
    std::uint32_t seen = 0;
    for (;;) {
        if (!pollUntil([this, seen] { return generation.load() != seen; })) {
            std::unique_lock<std::mutex> lock(mutex);
            sleepers.fetch_add(1);
            wake.wait(lock, [this, seen] { return generation.load() != seen; });
            sleepers.fetch_sub(1);
        }
        seen = generation.load();
        if (stopping.load())
            return;
        int begin, end;
        part(count, getThreadCount(), index, begin, end);
        (*task)(begin, end);
        if (pending.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            if (callerSleeping)
                done.notify_all();
        }
    }
}

}  // namespace VNT
