/*
 * Reads the processor's identification and its time-stamp counter on the machine that runs the
 * tests, and checks only what does not depend on the model.
 */
#include "platform/win/CpuInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

TEST(CpuInfo, IdentifiesTheProcessor) {
    ASSERT_TRUE(win::hasCpuid());
    const win::CpuidRegisters leaf0 = win::cpuid(0);
    EXPECT_GE(leaf0.eax, 1u) << "highest standard leaf";
    char vendor[13] = {};
    // The twelve vendor letters lie in EBX, EDX and ECX, in that order; the thirteenth byte stays
    // zero and ends the string.
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    EXPECT_EQ(std::strlen(vendor), 12u);
    for (char c : std::string(vendor))
        EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << vendor;
    // Every x86-64 processor has MMX, SSE, SSE2 and the time-stamp counter.
    const win::CpuidRegisters leaf1 = win::cpuid(1);
    for (int bit : {4, 23, 25, 26})
        EXPECT_TRUE((leaf1.edx >> bit) & 1) << "EDX bit " << bit;
}

TEST(CpuInfo, TimeStampCounterAdvances) {
    const std::uint64_t first = win::readTimeStampCounter();
    // Being volatile, the sum cannot be optimised away, so some time passes between the two
    // readings.
    volatile unsigned sink = 0;
    for (unsigned i = 0; i < 100000; ++i)
        sink = sink + i;
    EXPECT_GT(win::readTimeStampCounter(), first);
}
