// Helper threads of the kernel for large worlds. A run splits the index
// range [0, n) into one contiguous part per thread (the caller's thread
// takes the first) and returns when every part is done. Each part writes
// only to the slots of its own indices, so what a run computes does not
// depend on the number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VNT {

class KernelWorkers {
public:
    typedef std::function<void(int begin, int end)> Task;

    // threads counts the caller's thread: 1 starts none.
    explicit KernelWorkers(int threads);
    ~KernelWorkers();
    KernelWorkers(const KernelWorkers&) = delete;
    KernelWorkers& operator=(const KernelWorkers&) = delete;

    int getThreadCount() const { return static_cast<int>(workers.size()) + 1; }
    // The cores this process may run on (at least 1).
    static int availableCores();
    void run(int n, const Task& task);

private:
    void work(int index);
    static void part(int n, int parts, int index, int& begin, int& end);

    std::vector<std::thread> workers;
    // Written by run before it moves the generation on, read by the helpers
    // after they see the new generation.
    const Task* task = nullptr;
    int count = 0;
    std::atomic<std::uint32_t> generation{0};
    std::atomic<int> pending{0};
    std::atomic<bool> stopping{false};
    // Helpers waiting on `wake`; whether run waits on `done` (under the mutex).
    std::atomic<int> sleepers{0};
    bool callerSleeping = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
};

}  // namespace VNT
