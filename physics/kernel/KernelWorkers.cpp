#include "physics/kernel/KernelWorkers.h"

namespace VNT {

namespace {

// A run lasts microseconds: a waiting thread first spins this many rounds
// (each giving its core away) before it sleeps. Few, so that a machine with
// more threads than cores is not flooded by waiting ones.
const int kSpinRounds = 200;

}  // namespace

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
    {
        std::lock_guard<std::mutex> lock(mutex);
        task = &t;
        count = n;
        pending.store(parts - 1);
        generation.fetch_add(1);
    }
    wake.notify_all();
    int begin, end;
    part(n, parts, 0, begin, end);
    t(begin, end);
    for (int spin = 0; spin < kSpinRounds && pending.load() != 0; ++spin)
        std::this_thread::yield();
    if (pending.load() != 0) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return pending.load() == 0; });
    }
}

void KernelWorkers::work(int index) {
    std::uint32_t seen = 0;
    for (;;) {
        for (int spin = 0; spin < kSpinRounds && generation.load() == seen; ++spin)
            std::this_thread::yield();
        const Task* t;
        int n;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this, seen] { return generation.load() != seen; });
            seen = generation.load();
            if (stopping)
                return;
            t = task;
            n = count;
        }
        int begin, end;
        part(n, getThreadCount(), index, begin, end);
        (*t)(begin, end);
        if (pending.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            done.notify_all();
        }
    }
}

}  // namespace VNT
