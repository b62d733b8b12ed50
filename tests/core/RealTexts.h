// Texts of random floats as the writers write numbers (printf's "%.*g"),
// for tests that every reader of numbers takes them back exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace VNT {
namespace test {

// The float of the bit pattern, written with the precision.
inline std::string floatText(std::uint32_t bits, int precision) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(f));
    return text;
}

}  // namespace test
}  // namespace VNT
