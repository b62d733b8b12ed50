// The floating-point mode the kernel computes in: results too small for a
// normal float become 0 (flush-to-zero), and such inputs count as 0
// (denormals-are-zero). Resting bodies' small velocity components and their
// products fall below float's smallest normal number, and some processors
// take a hundred times longer for each operation on those; no simulated
// result depends on them. Every thread that runs kernel work computes so, so
// results stay the same on every thread count. On processors other than
// x86-64 this does nothing.
#pragma once

namespace VNT {

// Holds the mode on the calling thread for its lifetime and then gives back
// the thread's earlier mode (only the two bits it set; the status flags the
// work raised stay raised).
class FlushDenormals {
public:
    FlushDenormals();
    ~FlushDenormals();
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

    // Sets the mode for the rest of the calling thread's life: for threads
    // that run kernel work only.
    static void forThisThread();
    // Whether the calling thread computes so (both bits set).
    static bool isOn();

    // For a call out of kernel work into other code (a listener): gives the
    // calling thread the mode it had before its outermost FlushDenormals for
    // its lifetime, then the kernel's mode again. Does nothing on a thread
    // that holds no FlushDenormals.
    class Paused {
    public:
        Paused();
        ~Paused();
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;

    private:
        bool held;
    };

private:
    unsigned int before;
};

}  // namespace VNT
