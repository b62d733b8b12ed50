// Helper threads of the kernel for large worlds. A run splits the index
// range [0, n) into chunks and gives each taking part (the caller's thread
// is the first) a contiguous share of them; whoever is done with its share
// takes the chunks others have not begun, so a helper the system holds back
// delays a run by at most the chunk it is in. The run returns when every
// chunk is done. Each chunk writes only to the slots of its own indices, so
// what a run computes depends neither on the number of threads nor on which
// thread took which chunk. Every chunk computes in the kernel's
// floating-point mode (see FlushDenormals), the caller's too.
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
    // How many threads take part in the next runs (1 to getThreadCount());
    // the others stay idle.
    void setActive(int threads);
    int getActive() const { return active; }
    // The cores this process may run on (at least 1).
    static int availableCores();
    void run(int n, const Task& task);

    // What the runs cost the caller's thread, summed since the workers were
    // made: the runs handed out, the caller's wall time inside them and the
    // part of it spent waiting for helpers after its own chunks were done,
    // and the chunks taken by helpers out of all chunks handed out.
    struct Usage {
        std::int64_t runs = 0;
        double runSeconds = 0.0;
        double waitSeconds = 0.0;
        std::int64_t chunks = 0;
        std::int64_t helperChunks = 0;
    };
    Usage getUsage() const;

    // Chunks per taking thread: enough that the shares of a held-back
    // thread can be spread over the others in small pieces.
    static constexpr int kChunksPerThread = 8;

private:
    // A share of chunks: the generation of the run it belongs to, the next
    // chunk not yet taken and the end of the share, in one word so that a
    // thread late for a run can never take a chunk of the next one.
    struct alignas(64) Share {
        std::atomic<std::uint64_t> word{0};
        // Chunks this thread took (written by its own thread only).
        std::atomic<std::int64_t> taken{0};
    };
    static std::uint64_t pack(std::uint32_t generation, std::uint32_t next, std::uint32_t end) {
        return static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint64_t>(next) << 16 | end;
    }
    // Takes the next chunk of share `s` for run `generation`.
    bool take(int s, std::uint32_t generation, int& chunk);
    // Takes chunks of its own share first and then of the others, and runs
    // them.
    void drain(int self, std::uint32_t generation);
    void work(int index);

    std::vector<std::thread> workers;
    std::unique_ptr<Share[]> shares;
    int active = 1;
    // Written by run before it publishes the shares, read by the threads
    // after they took a chunk of this run (which keeps the run from ending).
    const Task* task = nullptr;
    int count = 0;
    int chunks = 0;
    std::atomic<int> participants{1};
    std::atomic<std::uint32_t> generation{0};
    std::atomic<int> chunksDone{0};
    std::atomic<bool> stopping{false};
    // The caller's side of getUsage (written by run only).
    Usage usage;
    // The helpers waiting on `wake`, one bit each (bit i for helper i);
    // whether run waits on `done` (under the mutex).
    std::atomic<std::uint64_t> sleepers{0};
    bool callerSleeping = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
};

}  // namespace VNT
