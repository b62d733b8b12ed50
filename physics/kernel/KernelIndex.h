#pragma once

#include <cstdint>

namespace VNT {

// Position of an object in the kernel list that holds it; -1 when in none.
class KernelIndex {
public:
    std::int32_t kernelIndex = -1;
};

}  // namespace VNT
