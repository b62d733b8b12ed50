#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VNT_REPORT_PLAIN_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VNT_REPORT_PLAIN_HEAP 1
#endif

namespace VNT {

std::atomic<long> CSTKReportDataAllocator::liveObjects{0};
std::atomic<long long> CSTKReportDataAllocator::liveBytes{0};

namespace {

// A heap of size classes: blocks of up to 256 bytes come in 16-byte
// classes from 64 KB slabs, and a freed block waits on its class's list
// for the next block of that class. Its slabs go with it.
class SizeClassHeap {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 16;
    static constexpr std::size_t kSlab = 64 * 1024;

    ~SizeClassHeap() {
        for (char* slab : slabs)
            std::free(slab);
    }
    static bool serves(std::size_t bytes) { return bytes > 0 && bytes <= kGranule * kClasses; }
    void* take(std::size_t bytes) {
        const std::size_t cls = (bytes - 1) / kGranule;
        if (FreeBlock* block = freeLists[cls]) {
            freeLists[cls] = block->next;
            return block;
        }
        const std::size_t size = (cls + 1) * kGranule;
        if (left < size) {
            cursor = static_cast<char*>(std::malloc(kSlab));
            if (!cursor)
                throw std::bad_alloc();
            slabs.insert(std::upper_bound(slabs.begin(), slabs.end(), cursor), cursor);
            left = kSlab;
        }
        void* block = cursor;
        cursor += size;
        left -= size;
        return block;
    }
    // Whether the block lies in one of this heap's slabs (blocks made
    // before the heap existed came from the ordinary heap).
    bool owns(const void* block) const {
        const char* p = static_cast<const char*>(block);
        auto after = std::upper_bound(slabs.begin(), slabs.end(), p,
                                      [](const char* a, const char* b) { return std::less<const char*>()(a, b); });
        if (after == slabs.begin())
            return false;
        const char* slab = *(after - 1);
        return !std::less<const char*>()(p, slab) && std::less<const char*>()(p, slab + kSlab);
    }
    void give(void* block, std::size_t bytes) {
        auto* freed = static_cast<FreeBlock*>(block);
        const std::size_t cls = (bytes - 1) / kGranule;
        freed->next = freeLists[cls];
        freeLists[cls] = freed;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* freeLists[kClasses] = {};
    std::vector<char*> slabs;
    char* cursor = nullptr;
    std::size_t left = 0;
};

#ifndef VNT_REPORT_PLAIN_HEAP
// A low-fragmentation heap for the many small blocks of report data (a
// size-class heap shared by every thread under a lock). Rows made and
// dropped by every Populate then reuse the same memory, without a header
// per block. Its slabs stay for the life of the process. (Sanitized builds
// use the plain heap, which checks every block.)
class SmallBlocks {
public:
    static bool serves(std::size_t bytes) { return SizeClassHeap::serves(bytes); }
    void* take(std::size_t bytes) {
        std::lock_guard<std::mutex> hold(lock);
        return heap.take(bytes);
    }
    void give(void* block, std::size_t bytes) {
        std::lock_guard<std::mutex> hold(lock);
        heap.give(block, bytes);
    }

private:
    std::mutex lock;
    SizeClassHeap heap;
};

// Never destroyed: report objects may go after static destruction began.
SmallBlocks& smallBlocks() {
    static SmallBlocks* blocks = new SmallBlocks;
    return *blocks;
}
#endif

// The private heaps are changed under one lock (report objects are made on
// the user-interface thread, but may be freed on any).
std::mutex& privateHeapLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace

CSTKHeapAllocatorData& CSTKReportRowAllocatorData::Data() {
    static CSTKHeapAllocatorData* data = new CSTKHeapAllocatorData;
    return *data;
}

CSTKHeapAllocatorData& CSTKReportAllocatorDefaultData::Data() {
    static CSTKHeapAllocatorData* data = new CSTKHeapAllocatorData;
    return *data;
}

void* CSTKHeapAllocatorBase::Allocate(CSTKHeapAllocatorData& data, std::size_t bytes) {
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> hold(privateHeapLock());
        // A block of the private heap while one exists or the switch is on,
        // so that every block goes back where it came from.
        if ((data.usePrivateHeap || data.heap) && SizeClassHeap::serves(bytes)) {
            if (!data.heap) {
                data.heap = new SizeClassHeap;
                ++data.heapsMade;
            }
            block = static_cast<SizeClassHeap*>(data.heap)->take(bytes);
        }
    }
    if (!block) {
        block = std::malloc(bytes ? bytes : 1);
        if (!block)
            throw std::bad_alloc();
    }
    data.liveObjects.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void CSTKHeapAllocatorBase::Free(CSTKHeapAllocatorData& data, void* block, std::size_t bytes) {
    if (!block)
        return;
    long left = data.liveObjects.load(std::memory_order_relaxed);
    while (left > 0 && !data.liveObjects.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    std::lock_guard<std::mutex> hold(privateHeapLock());
    auto* heap = static_cast<SizeClassHeap*>(data.heap);
    if (heap && SizeClassHeap::serves(bytes) && heap->owns(block))
        heap->give(block, bytes);
    else
        std::free(block);
    // The family's last object: the heap goes with it.
    if (heap && left <= 1) {
        delete heap;
        data.heap = nullptr;
    }
}

void* CSTKReportDataAllocator::AllocateBlock(std::size_t bytes) {
#ifndef VNT_REPORT_PLAIN_HEAP
    if (SmallBlocks::serves(bytes))
        return smallBlocks().take(bytes);
#endif
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void CSTKReportDataAllocator::FreeBlock(void* block, std::size_t bytes) {
    if (!block)
        return;
#ifndef VNT_REPORT_PLAIN_HEAP
    if (SmallBlocks::serves(bytes)) {
        smallBlocks().give(block, bytes);
        return;
    }
#endif
    std::free(block);
}

void* CSTKReportDataAllocator::Allocate(std::size_t bytes) {
    void* block = AllocateBlock(bytes);
    liveObjects.fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed);
    return block;
}

void CSTKReportDataAllocator::Free(void* block, std::size_t bytes) {
    if (!block)
        return;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(static_cast<long long>(bytes), std::memory_order_relaxed);
    FreeBlock(block, bytes);
}

}  // namespace VNT
