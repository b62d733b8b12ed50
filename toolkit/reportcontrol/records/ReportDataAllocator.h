// Where records, items and rows come from: their class-level new and delete
// go through the report data allocator, which counts the live objects and
// the bytes they take, so that a program (or the benchmark) can see what
// its report data costs and a test can see that nothing is left behind.
// Small blocks come from a low-fragmentation heap of size classes. Rows and
// the control's own objects belong to families of their own (below), each
// on the ordinary heap unless its private-heap switch is on.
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

// A family of report objects with a process-wide data block: the live
// count, and the private-heap switch (off: objects come from the ordinary
// heap). With the switch on, objects come from a private heap of size
// classes made on first use and given back when the family's last object
// goes (it is made again by the next allocation).
struct CSTKHeapAllocatorData {
    std::atomic<long> liveObjects{0};
    bool usePrivateHeap = false;
    // The private heap while it exists (a size-class heap).
    void* heap = nullptr;
    // How many private heaps were made (the tests' view of the heap's life).
    long heapsMade = 0;
};

class CSTKHeapAllocatorBase {
public:
    static void* Allocate(CSTKHeapAllocatorData& data, std::size_t bytes);
    static void Free(CSTKHeapAllocatorData& data, void* block, std::size_t bytes);
};

template <class Family>
class CSTKHeapAllocatorT {
public:
    static void* Allocate(std::size_t bytes) { return CSTKHeapAllocatorBase::Allocate(Family::Data(), bytes); }
    static void Free(void* block, std::size_t bytes) { CSTKHeapAllocatorBase::Free(Family::Data(), block, bytes); }
    static long GetLiveCount() { return Family::Data().liveObjects.load(std::memory_order_relaxed); }
    // Takes effect for the next allocations; a heap in use stays until its
    // last object goes.
    static void SetPrivateHeap(bool on) { Family::Data().usePrivateHeap = on; }
    static bool HasPrivateHeap() { return Family::Data().heap != nullptr; }
    static long GetHeapsMade() { return Family::Data().heapsMade; }
};

// Rows and group rows, and the memory of row batches.
struct CSTKReportRowAllocatorData {
    static CSTKHeapAllocatorData& Data();
};
using CSTKReportRowAllocator = CSTKHeapAllocatorT<CSTKReportRowAllocatorData>;
// The control's own collections and its header and footer record rows.
struct CSTKReportAllocatorDefaultData {
    static CSTKHeapAllocatorData& Data();
};
using CSTKReportAllocatorDefault = CSTKHeapAllocatorT<CSTKReportAllocatorDefaultData>;

// Gives a class (and every class derived from it) an allocator's new and
// delete (the report data allocator unless named); the sized delete sees
// the size of the object's own class.
template <class Base, class Allocator = CSTKReportDataAllocator>
class CSTKHeapObjectT : public Base {
public:
    using Base::Base;

    static void* operator new(std::size_t bytes) { return Allocator::Allocate(bytes); }
    static void operator delete(void* block, std::size_t bytes) { Allocator::Free(block, bytes); }
};

}  // namespace VNT
