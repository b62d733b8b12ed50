// Where records, items and rows come from: their class-level new and delete
// go through the report data allocator, which counts the live objects and
// the bytes they take, so that a program (or the benchmark) can see what
// its report data costs and a test can see that nothing is left behind.
// Small blocks come from a low-fragmentation heap of size classes.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace VNT {

class CSTKReportDataAllocator {
public:
    // A counted object (or array) of that size, and back with the same size.
    static void* Allocate(std::size_t bytes);
    static void Free(void* block, std::size_t bytes);
    // The same heap without counting (the texts of items).
    static void* AllocateBlock(std::size_t bytes);
    static void FreeBlock(void* block, std::size_t bytes);

    static long GetLiveCount() { return liveObjects.load(std::memory_order_relaxed); }
    static long long GetLiveBytes() { return liveBytes.load(std::memory_order_relaxed); }

private:
    static std::atomic<long> liveObjects;
    static std::atomic<long long> liveBytes;
};

// Gives a class (and every class derived from it) the allocator's new and
// delete; the sized delete sees the size of the object's own class.
template <class Base>
class CSTKHeapObjectT : public Base {
public:
    using Base::Base;

    static void* operator new(std::size_t bytes) { return CSTKReportDataAllocator::Allocate(bytes); }
    static void operator delete(void* block, std::size_t bytes) { CSTKReportDataAllocator::Free(block, bytes); }
};

}  // namespace VNT
