// The bit pattern of a float, for tests that pin results bit for bit.
#pragma once

#include <cstdint>
#include <cstring>

namespace VNT {
namespace test {

inline std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace test
}  // namespace VNT
