/*
 * Tests the System layer: pooled and aligned memory, copy and fill, text formatting, the clock,
 * and the description of the machine. The memory tests rely on the pool handing a freed block out
 * again, and one of them works it from four threads. Text and time conversions are checked with
 * fixed inputs, while the tests of the real machine compare System's answers with CPUID, the C
 * library or each other. Failed checks are caught by a recording hook that is put back when its
 * scope ends.
 */
#include "V3D/System.h"

#include "platform/win/CpuInfo.h"
#include "platform/win/Prompt.h"
#include "V3D/Assertions.h"
#include "V3D/TextOutput.h"
#include "v3dcpp/SystemTexts.h"

#include "v3dcpp/TempLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace system_test {

namespace {

struct HookCall {
    int calls = 0;
    std::string expression, message;
    bool useDialog = false;
};
// Shared by the hook, which has no context parameter, and the test that reads it; HookScope clears
// it at the start.
HookCall hookCall;

// Returning false lets the failed check pass, so the caller runs on with the bad argument.
bool recordingHook(const char* expression, const std::string& message, const char*, int, bool&, bool useDialog) {
    ++hookCall.calls;
    hookCall.expression = expression;
    hookCall.message = message;
    hookCall.useDialog = useDialog;
    return false;
}

// Installs a failure hook for one scope. The destructor restores the previous hook even when an
// ASSERT leaves the test early.
class HookScope {
public:
    // The old hook is saved in the initialiser list, before the body replaces it.
    explicit HookScope(V3D::AssertionHook hook) : saved(V3D::failureHook()) {
        hookCall = HookCall();
        V3D::setFailureHook(hook);
    }
    ~HookScope() { V3D::setFailureHook(saved); }

private:
    V3D::AssertionHook saved;
};

}  // namespace

TEST(System, AlignedBlocksHonourTheAlignment) {
    struct Case {
        // The address must divide by multipleOf, which is 4 even when an alignment of 1 or 2 is
        // asked for.
        std::size_t alignment, multipleOf;
    };
    const Case cases[] = {{1, 4}, {2, 4}, {4, 4}, {8, 8}, {16, 16}, {64, 64}, {256, 256}, {4096, 4096}};
    for (const Case& c : cases) {
        for (std::size_t bytes : {0u, 1u, 100u, 5000u}) {
            void* block = V3D::System::alignedMalloc(bytes, c.alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.multipleOf, 0u)
                << "alignment " << c.alignment << ", " << bytes << " bytes";
            std::memset(block, 0xAB, bytes);  // the whole block is usable
            V3D::System::alignedFree(block);
        }
    }
    V3D::System::alignedFree(nullptr);
}

TEST(System, AlignedFreeReturnsTheUnderlyingBlock) {
    // 100 + 16 + the address slot fit a tiny block, which goes back on top of
    // the tiny stack.
    void* aligned = V3D::System::alignedMalloc(100, 16);
    V3D::System::alignedFree(aligned);
    // Nothing may be allocated between the free and this call, or the block on top of the stack
    // would be a different one.
    void* tiny = V3D::System::malloc(1);
    // The aligned address lies inside the tiny block, somewhere in its 128 bytes, so both calls
    // used the same block.
    EXPECT_LE(static_cast<char*>(tiny), static_cast<char*>(aligned));
    EXPECT_GT(static_cast<char*>(tiny) + 128, static_cast<char*>(aligned));
    V3D::System::free(tiny);
}

TEST(System, AlignmentThatIsNoPowerOfTwoFailsTheCheck) {
    HookScope scope(recordingHook);
    void* block = V3D::System::alignedMalloc(10, 24);
    EXPECT_EQ(hookCall.calls, 1);
    EXPECT_EQ(hookCall.expression, "isPow2(alignment)");
    EXPECT_EQ(hookCall.message, "alignment must be a power of 2");
    EXPECT_TRUE(hookCall.useDialog);
    // A hook that lets the check pass still gets a usable block.
    ASSERT_NE(block, nullptr);
    // The alignment is still honoured: the address is a multiple of 24.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 24, 0u);
    V3D::System::alignedFree(block);
    V3D::System::alignedFree(V3D::System::alignedMalloc(10, 0));
    EXPECT_EQ(hookCall.calls, 1) << "0 passes the power-of-two test";
}

// The statement runs in a child process, so neither the exit nor the replaced prompt reaches this
// one. GoogleTest runs suites named DeathTest before the others, hence before the test below that
// starts threads. The console prompt takes its key from a string, so nobody has to type.
TEST(SystemDeathTest, DefaultFailureHookEndsTheProcess) {
    TempLog log;
    EXPECT_EXIT(
        {
            std::istringstream keys("x");
            std::ostringstream out;
            win::ConsolePrompt console(keys, out);
            win::setConsolePrompt(&console);
            V3D::System::alignedMalloc(10, 24);
        },
        ::testing::ExitedWithCode(255), "");
}

// The C library gives the expected bytes. Whole buffers are compared, so a write before or after
// the range shows up against the 5A filling. The largest case ends at 8 + 4099 = 4107, within the
// 5000 bytes.
TEST(System, CopyAndFillMatchTheRuntime) {
    std::mt19937 random(7);
    std::vector<unsigned char> source(5000), expected(5000), actual(5000);
    for (unsigned char& c : source)
        c = static_cast<unsigned char>(random());
    // The sizes sit just below, on and above 16, 64 and 128, where block-wise copying tends to
    // change its path.
    for (std::size_t bytes : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u, 4099u}) {
        for (std::size_t offset : {0u, 1u, 3u, 8u}) {
            std::fill(expected.begin(), expected.end(), 0x5A);
            std::fill(actual.begin(), actual.end(), 0x5A);
            std::memcpy(expected.data() + offset, source.data() + 3, bytes);
            // The source starts at offset 3, so source and target are mostly aligned differently.
            V3D::System::memcpy(actual.data() + offset, source.data() + 3, bytes);
            ASSERT_EQ(actual, expected) << "memcpy of " << bytes << " at offset " << offset;

            std::memset(expected.data() + offset, 0xC3, bytes);
            V3D::System::memset(actual.data() + offset, 0xC3, bytes);
            ASSERT_EQ(actual, expected) << "memset of " << bytes << " at offset " << offset;
        }
    }
}

TEST(System, CallocZeroesAndRefusesOverflow) {
    unsigned char* block = static_cast<unsigned char*>(V3D::System::malloc(3000));
    // Dirties the memory, so that zeros found later must come from calloc.
    std::memset(block, 0xFF, 3000);
    V3D::System::free(block);
    // The pooled block comes back zeroed.
    unsigned char* zeroed = static_cast<unsigned char*>(V3D::System::calloc(100, 30));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(zeroed[i], 0) << i;
    V3D::System::free(zeroed);
    // The product does not fit in size_t; a wrapped size would return a block that is too small.
    EXPECT_EQ(V3D::System::calloc(SIZE_MAX / 2, 3), nullptr);
    // The alignment added to the size wraps too: SIZE_MAX - 8 + 16 comes to 7.
    EXPECT_EQ(V3D::System::alignedMalloc(SIZE_MAX - 8, 16), nullptr);
}

// Threads take and return blocks at random and fill them with their own mark, t + 1. If the pool
// gave one block to two threads at once, one would find the other's mark when it checks before
// freeing.
TEST(System, PoolIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start; each thread writes only its own element, so no lock is
    // needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            // A seed per thread gives each its own fixed sequence of sizes and choices.
            std::mt19937 random(t);
            std::vector<std::pair<unsigned char*, std::size_t>> held;
            for (int i = 0; i < 20000; ++i) {
                // At most 50 blocks are held, which keeps blocks going back to the pool throughout
                // the run.
                if (held.size() < 50 && random() % 2 == 0) {
                    const std::size_t bytes = 1 + random() % 6000;
                    auto* block = static_cast<unsigned char*>(V3D::System::malloc(bytes));
                    std::memset(block, t + 1, bytes);
                    held.emplace_back(block, bytes);
                } else if (!held.empty()) {
                    auto [block, bytes] = held.back();
                    held.pop_back();
                    for (std::size_t k = 0; k < bytes; ++k)
                        if (block[k] != t + 1) {
                            ++failures[t];
                            break;
                        }
                    V3D::System::free(block);
                }
            }
            // Blocks still held at the end are only freed, not checked.
            for (auto& [block, bytes] : held)
                V3D::System::free(block);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(System, FormatReturnsTheWholeText) {
    for (std::size_t length : {0u, 1u, 160u, 161u, 2000000u}) {
        const std::string text(length, 'q');
        EXPECT_EQ(V3D::format("%s", text.c_str()), text) << length;
    }
    // 0.125 is exact in binary and lies halfway, so rounding to even gives 0.12.
    EXPECT_EQ(V3D::format("%s=%d, %.2f", "x", -3, 0.125), "x=-3, 0.12");
    // The zero byte is part of the result, so the length cannot come from searching for a
    // terminator. The expected string needs its explicit 3 for the same reason.
    EXPECT_EQ(V3D::format("a%cb", 0), std::string("a\0b", 3));
}

TEST(System, ArchitectureText) {
    struct Case {
        std::uint32_t processors;
        std::uint64_t highest;
        std::uint16_t code;
        const char* text;
    };
    // The width is the number of bits in the highest address plus one: 2147418111 is 0x7FFEFFFF,
    // 31 bits, hence 32-bit, while 0xBFFEFFFF needs 32 bits and is reported as 33-bit. A code
    // without a name gives Unknown.
    const Case cases[] = {
        {2, 2147418111, 0, "2 x 32-bit Intel processor"},          {1, 0x7FFEFFFF, 1, "1 x 32-bit MIPS processor"},
        {4, 0xBFFEFFFF, 2, "4 x 33-bit Alpha processor"},          {1, 0xFFFF, 3, "1 x 17-bit Power PC processor"},
        {8, 0x7FFFFFFFEFFFull, 9, "8 x 48-bit Unknown processor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V3D::_internal::architectureText(c.processors, c.highest, c.code), c.text);
}

TEST(System, OperatingSystemText) {
    win::OSVERSIONINFOA version;
    version.dwMajorVersion = 5;
    version.dwMinorVersion = 1;
    version.dwBuildNumber = 2600;
    version.dwPlatformId = 2;
    std::strcpy(version.szCSDVersion, "Service Pack 2");
    EXPECT_EQ(V3D::_internal::operatingSystemText(true, version), "Windows 5.1 build 2600 Platform 2 Service Pack 2");
    // With false the version fields are ignored, although they are filled in.
    EXPECT_EQ(V3D::_internal::operatingSystemText(false, version), "Windows");
}

TEST(System, LocalTimeAtStart) {
    struct Case {
        std::int64_t time;
        std::uint16_t millitm;
        std::int16_t timezone, dstflag;
        double local;
    };
    // The zone is in minutes west of UTC and is subtracted: 300 takes off 18000 seconds, -60 adds
    // 3600. The daylight flag adds another 3600, and the milliseconds become a fraction.
    const Case cases[] = {
        {100000, 0, 0, 0, 100000},
        {100000, 250, 300, 0, 100000 + 0.25 - 18000},
        {100000, 0, 300, 1, 100000 - 18000 + 3600},
        {100000, 0, -60, 1, 100000 + 3600 + 3600},
    };
    for (const Case& c : cases) {
        win::WallClockTime clock;
        clock.time = c.time;
        clock.millitm = c.millitm;
        clock.timezone = c.timezone;
        clock.dstflag = c.dstflag;
        EXPECT_DOUBLE_EQ(V3D::_internal::localTimeAtStart(clock), c.local) << c.timezone << " " << c.dstflag;
    }
}

// Needs an x86 processor with the features listed.
TEST(System, IdentifiesThisMachine) {
    const win::CpuidRegisters leaf0 = win::cpuid(0);
    char vendor[13] = {};
    // CPUID leaf 0 spreads the vendor name over EBX, EDX and ECX, in that order. The thirteenth
    // byte stays zero and ends the string.
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    EXPECT_EQ(V3D::System::cpuVendorId(), vendor);
    EXPECT_TRUE(V3D::System::hasCPUID());
    EXPECT_TRUE(V3D::System::hasMMX());
    EXPECT_TRUE(V3D::System::hasSSE());
    EXPECT_TRUE(V3D::System::hasSSE2());
    EXPECT_TRUE(V3D::System::hasRDTSC());
    // The version appears as text and as a number here, and again in expectedDescription; change
    // them together.
    EXPECT_EQ(V3D::System::versionText(), "V3D 6.09");
    EXPECT_EQ(V3D::System::version(), 60900);
    EXPECT_EQ(V3D::System::machineByteOrder(), 1);
    // rfind with position 0 looks only at the start, so this tests for a prefix.
    EXPECT_EQ(V3D::System::operatingSystemText().rfind("Windows ", 0), 0u);
    EXPECT_NE(V3D::System::cpuArchitectureText().find("-bit"), std::string::npos);
    EXPECT_EQ(&V3D::System::cpuVendorId(), &V3D::System::cpuVendorId()) << "one static string";
}

TEST(System, ClockCountsFromInitialisation) {
    const double first = V3D::System::getTick();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double second = V3D::System::getTick();
    EXPECT_GE(first, 0);
    EXPECT_GE(second - first, 0.019);

    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // tm_gmtoff already includes daylight saving time. Two seconds allow for whole-second rounding
    // and the time between the two readings.
    EXPECT_NEAR(V3D::System::getLocalTime(), double(now) + double(local.tm_gmtoff), 2.0);
}

namespace {

// Builds the expected text from System's own answers, so it tests layout and not facts about the
// machine. The operating-system part is passed in, because one caller has to leave it out. Spaces
// before the line ends and the \r\n pairs belong to the format.
std::string expectedDescription(const std::string& osBlock) {
    auto yesNo = [](bool b) { return std::string(b ? "Yes " : "No "); };
    using S = V3D::System;
    return osBlock +
           "CPU { \r\n"
           "    Vendor = \"" +
           S::cpuVendorId() +
           "\"\r\n"
           "    Architecture = \"" +
           S::cpuArchitectureText() +
           "\"\r\n"
           "    hasCPUID = " +
           yesNo(S::hasCPUID()) +
           "\r\n"
           "    hasMMX = " +
           yesNo(S::hasMMX()) +
           "\r\n"
           "    hasSSE = " +
           yesNo(S::hasSSE()) +
           "\r\n"
           "    hasSSE2 = " +
           yesNo(S::hasSSE2()) +
           "\r\n"
           "    has3DNow = " +
           yesNo(S::has3DNow()) +
           "\r\n"
           "    hasRDTSC = " +
           yesNo(S::hasRDTSC()) +
           "\r\n"
           "} \r\n\r\n"
           "V3D { \r\n"
           "    Link version = 60900 \r\n"
           "    Compile version = \"V3D 6.09\"\r\n"
           "} \r\n\r\n";
}

}  // namespace

TEST(System, DescribesTheMachine) {
    V3D::TextOutput::Settings noWrap;
    // Without wrapping the whole text can be compared, however long the operating-system name is.
    noWrap.wrapMode = 0;
    V3D::TextOutput out(noWrap);
    V3D::System::describeSystem(out);
    std::string text;
    out.commitString(text);
    const std::string osBlock = "OS { \r\n    Name = \"" + V3D::System::operatingSystemText() + "\"\r\n} \r\n\r\n";
    EXPECT_EQ(text, expectedDescription(osBlock));

    // The string form wraps at 80 columns; only the operating-system line
    // can be long enough for that.
    std::string described;
    V3D::System::describeSystem(described);
    const std::size_t cpu = described.find("CPU { ");
    // Must stop the test here, since substr would throw on npos.
    ASSERT_NE(cpu, std::string::npos);
    EXPECT_EQ(described.substr(cpu), expectedDescription(""));
    // Only the start of the operating-system block is checked, as a line break may fall anywhere
    // after it.
    EXPECT_EQ(described.rfind("OS { \r\n    Name = ", 0), 0u);
}

}  // namespace system_test
