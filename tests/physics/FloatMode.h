// The calling thread's floating-point control word, for tests of the
// kernel's mode: read it, and set it for a scope.
#pragma once

#include <xmmintrin.h>

namespace VNT {
namespace test {

// The control word without its status flags (the exceptions raised so far).
inline unsigned int floatControl() { return _mm_getcsr() & ~0x3fu; }

// Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
constexpr unsigned int kFlushToZero = 0x8000u;
constexpr unsigned int kDenormalsAreZero = 0x0040u;
// The rounding mode's two bits (13, 14): toward zero.
constexpr unsigned int kRoundTowardZero = 0x6000u;

// Sets the control word for a scope and gives the earlier one back.
class FloatControlScope {
public:
    explicit FloatControlScope(unsigned int control) : before(_mm_getcsr()) { _mm_setcsr(control); }
    ~FloatControlScope() { _mm_setcsr(before); }
    FloatControlScope(const FloatControlScope&) = delete;
    FloatControlScope& operator=(const FloatControlScope&) = delete;

private:
    unsigned int before;
};

}  // namespace test
}  // namespace VNT
