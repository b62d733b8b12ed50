/*
 * Switches two bits of the thread's MXCSR, counting nested holders per thread so that a pause can
 * restore the mode from before the outermost one.
 */
#include "physics/kernel/FlushDenormals.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace VNT {

namespace {

#if defined(__x86_64__)
// MXCSR's flush-to-zero (bit 15) and denormals-are-zero (bit 6).
const unsigned int kFlushBits = 0x8040u;

unsigned int flushBits() { return _mm_getcsr() & kFlushBits; }

void setFlushBits(unsigned int bits) {
    const unsigned int csr = _mm_getcsr();
    // Skips the register write when the bits already match; rounding mode, exception masks and
    // status flags keep their values.
    if ((csr & kFlushBits) != bits)
        _mm_setcsr((csr & ~kFlushBits) | bits);
}
#else
const unsigned int kFlushBits = 0u;

unsigned int flushBits() { return 0u; }

void setFlushBits(unsigned int) {}
#endif

// The FlushDenormals this thread holds, and its mode before the first.
thread_local int heldModes = 0;
thread_local unsigned int callerBits = 0u;

}  // namespace

FlushDenormals::FlushDenormals() : before(flushBits()) {
    // Only the outermost holder records these bits; a nested one would usually find the kernel's
    // own mode.
    if (heldModes++ == 0)
        callerBits = before;
    setFlushBits(kFlushBits);
}

FlushDenormals::~FlushDenormals() {
    --heldModes;
    setFlushBits(before);
}

void FlushDenormals::forThisThread() { setFlushBits(kFlushBits); }

// Without the first test, a build where the mask is 0 would compare 0 with 0 and answer true.
bool FlushDenormals::isOn() { return kFlushBits != 0u && flushBits() == kFlushBits; }

FlushDenormals::Paused::Paused() : held(heldModes > 0) {
    if (held)
        setFlushBits(callerBits);
}

FlushDenormals::Paused::~Paused() {
    if (held)
        setFlushBits(kFlushBits);
}

}  // namespace VNT
