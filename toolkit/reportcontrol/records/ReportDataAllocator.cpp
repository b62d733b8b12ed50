#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <cstdlib>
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

#ifndef VNT_REPORT_PLAIN_HEAP
// A low-fragmentation heap for the many small blocks of report data: blocks
// of up to 256 bytes come in 16-byte classes from 64 KB slabs, and a freed
// block waits on its class's list for the next block of that class. Rows
// made and dropped by every Populate then reuse the same memory, without a
// header per block. Slabs stay for the life of the process. (Sanitized
// builds use the plain heap, which checks every block.)
class SmallBlocks {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 16;
    static constexpr std::size_t kSlab = 64 * 1024;

    static bool serves(std::size_t bytes) { return bytes > 0 && bytes <= kGranule * kClasses; }

    void* take(std::size_t bytes) {
        const std::size_t cls = (bytes - 1) / kGranule;
        std::lock_guard<std::mutex> hold(lock);
        if (FreeBlock* block = freeLists[cls]) {
            freeLists[cls] = block->next;
            return block;
        }
        const std::size_t size = (cls + 1) * kGranule;
        if (left < size) {
            cursor = static_cast<char*>(std::malloc(kSlab));
            if (!cursor)
                throw std::bad_alloc();
            left = kSlab;
        }
        void* block = cursor;
        cursor += size;
        left -= size;
        return block;
    }

    void give(void* block, std::size_t bytes) {
        const std::size_t cls = (bytes - 1) / kGranule;
        std::lock_guard<std::mutex> hold(lock);
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = freeLists[cls];
        freeLists[cls] = freed;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::mutex lock;
    FreeBlock* freeLists[kClasses] = {};
    char* cursor = nullptr;
    std::size_t left = 0;
};

// Never destroyed: report objects may go after static destruction began.
SmallBlocks& smallBlocks() {
    static SmallBlocks* blocks = new SmallBlocks;
    return *blocks;
}
#endif

}  // namespace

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
