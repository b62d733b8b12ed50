#include "physics/CreationSerial.h"

#include <atomic>

namespace VNT {

std::uint64_t CreationSerial::next() {
    // Worlds may be built on several threads at once; each thread's objects
    // still get increasing serials, so their relative order is kept.
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace VNT
