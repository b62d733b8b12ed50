#include "platform/win/CpuInfo.h"

#include <cpuid.h>
#include <x86intrin.h>

namespace win {

bool hasCpuid() {
#if defined(__x86_64__)
    return true;
#else
    // Performs the flags-register test on 32-bit processors.
    return __get_cpuid_max(0, nullptr) != 0;
#endif
}

CpuidRegisters cpuid(std::uint32_t leaf) {
    CpuidRegisters r;
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

std::uint64_t readTimeStampCounter() { return __rdtsc(); }

}  // namespace win
