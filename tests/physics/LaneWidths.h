// The widths the kernel's side-by-side code runs at, for tests that run
// both: eight lanes only where the processor has AVX.
#pragma once

#include "physics/kernel/LaneWidth.h"

#include <iostream>
#include <vector>

namespace VNT {
namespace test {

// Sets the lane width for a scope and gives the earlier one back.
class LaneWidthScope {
public:
    explicit LaneWidthScope(int lanes) : before(LaneWidth::get()) { LaneWidth::set(lanes); }
    ~LaneWidthScope() { LaneWidth::set(before); }
    LaneWidthScope(const LaneWidthScope&) = delete;
    LaneWidthScope& operator=(const LaneWidthScope&) = delete;

private:
    int before;
};

// 4, and 8 where it can run (else a message says that part is skipped).
inline std::vector<int> laneWidths(const char* what) {
    if (LaneWidth::eightAvailable())
        return {4, 8};
    std::cout << "[ SKIPPED  ] " << what << " at eight lanes: this processor has no AVX\n";
    return {4};
}

}  // namespace test
}  // namespace VNT
