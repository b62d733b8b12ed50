// Process-wide services of the library: processor and operating-system
// identification, the clock, pooled and aligned allocation, fast copy and
// fill, string formatting and the machine description.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace V3D {

class TextOutput;

class System {
public:
    System() = delete;

    // Fills the system information once; every accessor, the clock and the
    // copy and fill routines call it first.
    static void initialize();

    // Pooled allocation (see BlockPool). Blocks are 16-byte aligned.
    static void* malloc(std::size_t bytes);
    static void free(void* block);
    // Grows a block; a block never shrinks. Returns null (the block stays
    // valid) when the larger block cannot be obtained.
    static void* realloc(void* block, std::size_t bytes);
    // count x size zeroed bytes; null when the product overflows.
    static void* calloc(std::size_t count, std::size_t size);

    // A pooled block whose address is a multiple of `alignment` (a power of
    // two, raised to at least 4). The pooled block's address is kept in the
    // pointer-sized slot just before the returned address.
    static void* alignedMalloc(std::size_t bytes, std::size_t alignment);
    static void alignedFree(void* block);

    static void memcpy(void* destination, const void* source, std::size_t bytes);
    static void memset(void* destination, std::uint8_t value, std::size_t bytes);

    // Seconds since initialize() ran.
    static double getTick();
    // getTick() plus the local wall-clock time at start, in seconds since
    // 1 January 1970 counted in local time.
    static double getLocalTime();

    static const std::string& cpuVendorId();
    static int machineByteOrder();
    static const std::string& operatingSystemText();
    static const std::string& cpuArchitectureText();
    static const std::string& versionText();
    static int version();

    static bool hasCPUID();
    static bool hasMMX();
    static bool hasSSE();
    static bool hasSSE2();
    static bool hasRDTSC();
    static bool has3DNow();

    // Writes the machine description (operating system, processor, library
    // version) as symbols, strings and numbers.
    static void describeSystem(TextOutput& out);
    static void describeSystem(std::string& out);
};

// printf-style formatting into a string; the result is the whole text.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
// vformat that also ends the list (va_end), whether it returns or throws:
// the whole body of a printf-style function after its va_start.
std::string vformatAndEnd(const char* fmt, va_list& args) __attribute__((format(printf, 1, 0)));

}  // namespace V3D
