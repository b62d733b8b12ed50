#include "physics/kernel/KernelWorkers.h"

#include "physics/kernel/FlushDenormals.h"
#include "platform/crash/ThreadSignalStack.h"

#include <algorithm>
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

KernelWorkers::KernelWorkers(int threads) : shares(new Share[static_cast<std::size_t>(std::max(1, threads))]) {
    active = std::max(1, threads);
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

void KernelWorkers::setActive(int threads) { active = std::max(1, std::min(getThreadCount(), threads)); }

bool KernelWorkers::take(int s, std::uint32_t run, int& chunk) {
    std::atomic<std::uint64_t>& word = shares[s].word;
    std::uint64_t w = word.load(std::memory_order_acquire);
    for (;;) {
        const std::uint32_t next = static_cast<std::uint32_t>(w >> 16) & 0xffffu;
        const std::uint32_t end = static_cast<std::uint32_t>(w) & 0xffffu;
        if (static_cast<std::uint32_t>(w >> 32) != run || next >= end)
            return false;
        if (word.compare_exchange_weak(w, pack(run, next + 1, end), std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
            chunk = static_cast<int>(next);
            return true;
        }
    }
}

void KernelWorkers::drain(int self, std::uint32_t run) {
    const int parts = participants.load(std::memory_order_relaxed);
    int chunk = 0;
    std::atomic<std::int64_t>& mine = shares[self].taken;
    for (int k = 0; k < parts; ++k) {
        const int s = (self + k) % parts;
        while (take(s, run, chunk)) {
            // The run cannot end before this chunk is counted done: what run
            // wrote for it stays as it is until then, and no longer.
            const int all = chunks;
            const int begin = static_cast<int>(static_cast<std::int64_t>(count) * chunk / all);
            const int end = static_cast<int>(static_cast<std::int64_t>(count) * (chunk + 1) / all);
            (*task)(begin, end);
            // Counted before the chunk is counted done: the caller's figures
            // read after run() returns include it.
            mine.store(mine.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            if (chunksDone.fetch_add(1, std::memory_order_acq_rel) + 1 == all && self != 0) {
                std::lock_guard<std::mutex> lock(mutex);
                if (callerSleeping)
                    done.notify_all();
            }
        }
    }
}

KernelWorkers::Usage KernelWorkers::getUsage() const {
    Usage u = usage;
    for (std::size_t s = 1; s < workers.size() + 1; ++s)
        u.helperChunks += shares[s].taken.load(std::memory_order_relaxed);
    return u;
}

void KernelWorkers::run(int n, const Task& t) {
    // The caller's chunks compute as the helpers' do, whoever takes which.
    const FlushDenormals floatMode;
    const int parts = active;
    if (parts == 1 || n < parts) {
        t(0, n);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    task = &t;
    count = n;
    chunks = std::min(n, parts * kChunksPerThread);
    chunksDone.store(0, std::memory_order_relaxed);
    participants.store(parts, std::memory_order_relaxed);
    const std::uint32_t run = generation.load(std::memory_order_relaxed) + 1;
    for (int s = 0; s < parts; ++s)
        shares[s].word.store(pack(run, static_cast<std::uint32_t>(chunks * s / parts),
                                  static_cast<std::uint32_t>(chunks * (s + 1) / parts)),
                             std::memory_order_release);
    // A sleeping helper is woken under the mutex: it marked itself as a
    // sleeper and tested the generation under it, so either it sees the new
    // generation or it is waiting when the notification comes. Helpers that
    // take no part go on sleeping.
    generation.store(run);
    const std::uint64_t taking = ((std::uint64_t(1) << (parts - 1)) - 1) << 1;
    if (sleepers.load() & taking) {
        std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
    drain(0, run);
    const int all = chunks;
    auto finished = [this, all] { return chunksDone.load(std::memory_order_acquire) == all; };
    const auto drained = std::chrono::steady_clock::now();
    if (!pollUntil(finished)) {
        std::unique_lock<std::mutex> lock(mutex);
        callerSleeping = true;
        done.wait(lock, finished);
        callerSleeping = false;
    }
    const auto ended = std::chrono::steady_clock::now();
    ++usage.runs;
    usage.chunks += all;
    usage.runSeconds += std::chrono::duration<double>(ended - started).count();
    usage.waitSeconds += std::chrono::duration<double>(ended - drained).count();
}

void KernelWorkers::work(int index) {
    // A stack overflow in a part still leaves a crash dump.
    const crash::ThreadSignalStack signalStack;
    // This thread runs kernel work only: it computes in the kernel's mode
    // from its start.
    FlushDenormals::forThisThread();
    const std::uint64_t bit = std::uint64_t(1) << index;
    std::uint32_t seen = 0;
    bool idle = false;
    for (;;) {
        // A helper that took no part in the last run sleeps at once: it
        // would only take a core from those that do.
        if (idle || !pollUntil([this, seen] { return generation.load() != seen; })) {
            std::unique_lock<std::mutex> lock(mutex);
            sleepers.fetch_or(bit);
            wake.wait(lock, [this, seen] { return generation.load() != seen; });
            sleepers.fetch_and(~bit);
        }
        seen = generation.load();
        if (stopping.load())
            return;
        idle = index >= participants.load(std::memory_order_relaxed);
        if (!idle)
            drain(index, seen);
    }
}

}  // namespace VNT
