/*
 * Builds the one-line description of the host from two processor queries: the brand string through
 * CPUID and the flush-to-zero bit of the calling thread. On other architectures it falls back to
 * "unknown" and "off".
 */
#include "BenchHost.h"

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

namespace bench {

namespace {

// The processor's brand string, spaces at either end dropped and quotes and
// control characters replaced, or "unknown".
std::string cpuModel() {
#if defined(__x86_64__)
    unsigned int top = 0, b = 0, c = 0, d = 0;
    __get_cpuid(0x80000000u, &top, &b, &c, &d);
    // Leaf 0x80000000 reports the highest extended leaf, and the brand string needs all of
    // 0x80000002 to 0x80000004.
    if (top >= 0x80000004u) {
        unsigned int regs[12] = {};
        for (unsigned int leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002u + leaf, &regs[4 * leaf], &regs[4 * leaf + 1], &regs[4 * leaf + 2],
                        &regs[4 * leaf + 3]);
        // Three leaves of four 4-byte registers give 48 characters; the extra zero byte ends the
        // string even when all are used.
        char text[sizeof regs + 1] = {};
        std::memcpy(text, regs, sizeof regs);
        std::string model(text);
        for (char& ch : model)
            if (ch == '"' || static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
                ch = '?';
        const std::size_t first = model.find_first_not_of(' ');
        const std::size_t last = model.find_last_not_of(' ');
        if (first != std::string::npos)
            return model.substr(first, last - first + 1);
    }
#endif
    return "unknown";
}

bool flushesToZero() {
#if defined(__x86_64__)
    // Bit 15 of MXCSR, a register each thread has its own copy of.
    return (_mm_getcsr() & 0x8000u) != 0;
#else
    return false;
#endif
}

}  // namespace

std::string hostLine() { return "host cpu=\"" + cpuModel() + "\" ftz=" + (flushesToZero() ? "on" : "off"); }

}  // namespace bench
