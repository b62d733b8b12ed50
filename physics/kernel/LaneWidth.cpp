#include "physics/kernel/LaneWidth.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace VNT {

namespace {

// 0 until first asked; worlds on several threads may ask at once.
std::atomic<int> chosen{0};

int initial() {
    const char* forced = std::getenv("VANTOR_PHYSICS_LANES");
    if (forced && std::strcmp(forced, "4") == 0)
        return 4;
    return LaneWidth::eightAvailable() ? 8 : 4;
}

}  // namespace

bool LaneWidth::eightAvailable() {
    // The run-time library checks that the system saves the AVX registers too.
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

int LaneWidth::get() {
    int lanes = chosen.load(std::memory_order_relaxed);
    if (lanes == 0) {
        lanes = initial();
        chosen.store(lanes, std::memory_order_relaxed);
    }
    return lanes;
}

void LaneWidth::set(int lanes) { chosen.store(lanes == 8 && eightAvailable() ? 8 : 4, std::memory_order_relaxed); }

}  // namespace VNT
