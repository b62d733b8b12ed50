#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <cstdlib>

namespace VNT {

std::atomic<long> CSTKReportDataAllocator::liveObjects{0};
std::atomic<long long> CSTKReportDataAllocator::liveBytes{0};

void* CSTKReportDataAllocator::Allocate(std::size_t bytes) {
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    liveObjects.fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed);
    return block;
}

void CSTKReportDataAllocator::Free(void* block, std::size_t bytes) {
    if (!block)
        return;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(static_cast<long long>(bytes), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace VNT
