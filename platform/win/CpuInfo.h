// Processor identification and time-stamp counter.
#pragma once

#include <cstdint>

namespace win {

// Whether the processor has the identification instruction (the bit-21 test
// of the flags register; every x86-64 processor has it).
bool hasCpuid();

struct CpuidRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Runs the identification instruction for one leaf (sub-leaf 0).
CpuidRegisters cpuid(std::uint32_t leaf);

// The processor's time-stamp counter.
std::uint64_t readTimeStampCounter();

}  // namespace win
