/*
 * Gathers facts about the processor, Windows and the clocks once, and builds the library's memory,
 * time and text services on them. Accessors, the clock and the block operations call initialize
 * first, and all read the single record behind info(). Allocation goes to the process-wide
 * BlockPool, with the aligned variants layered on top. The formatting functions serve both the
 * gathered texts and TextOutput, which in turn prints the system description.
 */
#include "V3D/System.h"

#include "platform/win/Clock.h"
#include "platform/win/CpuInfo.h"
#include "platform/win/SystemInfo.h"
#include "SystemTexts.h"
#include "V3D/Assertions.h"
#include "V3D/BlockPool.h"
#include "V3D/TextOutput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
// Only compiles the streaming loops in; the processor flags still decide at run time whether they
// are used.
#define V3D_HAS_MMX_PATH 1
#endif

namespace V3D {

namespace {

// Must agree with the 6 and 9 that fillSystemInfo formats into the version text.
constexpr int versionNumber = 60900;

struct SystemInfo {
    std::string version;
    bool hasCPUID = false;
    // Twelve characters of vendor text and a final zero; "Unknown" stays when there is no CPUID.
    char cpuVendor[13] = "Unknown";
    std::string architecture;
    std::string operatingSystem;
    bool hasMMX = false, hasSSE = false, hasSSE2 = false, hasRDTSC = false, has3DNow = false;
    std::int64_t counterStart = 0;
    std::int64_t counterFrequency = 0;
    double localTimeAtStart = 0;
};

SystemInfo& info() {
    // Being local, the record is built on first use, whatever the order in which other files'
    // statics are constructed.
    static SystemInfo value;
    return value;
}

// Runs inside call_once, so nothing here may reach System::initialize, for example through
// System::memcpy: the call would wait for itself.
void fillSystemInfo() {
    SystemInfo& s = info();
    s.version = format("V3D %d.%02d", 6, 9);

    s.hasCPUID = win::hasCpuid();
    if (s.hasCPUID) {
        const win::CpuidRegisters leaf0 = win::cpuid(0);
        // The vendor text lies in EBX, EDX, ECX, in that order: "Genu", "ineI", "ntel".
        std::memcpy(s.cpuVendor, &leaf0.ebx, 4);
        std::memcpy(s.cpuVendor + 4, &leaf0.edx, 4);
        std::memcpy(s.cpuVendor + 8, &leaf0.ecx, 4);
        s.cpuVendor[12] = '\0';
    }

    win::SYSTEM_INFO systemInfo;
    win::GetSystemInfo(&systemInfo);
    s.architecture = _internal::architectureText(
        systemInfo.dwNumberOfProcessors, systemInfo.lpMaximumApplicationAddress, systemInfo.wProcessorArchitecture);

    win::OSVERSIONINFOA version;
    // By Windows convention the structure states its own size before it is passed to a version
    // query.
    version.dwOSVersionInfoSize = sizeof(version);
    const bool queried = win::machineKernelVersion(&version);
    s.operatingSystem = _internal::operatingSystemText(queried, version);

    win::QueryPerformanceFrequency(&s.counterFrequency);
    // The counter start and the wall clock are read close together, since getLocalTime adds the
    // ticks since the one to the time of the other.
    if (s.counterFrequency != 0)
        win::QueryPerformanceCounter(&s.counterStart);
    win::WallClockTime wall;
    win::getWallClock(wall);
    s.localTimeAtStart = _internal::localTimeAtStart(wall);

    if (s.hasCPUID) {
        const win::CpuidRegisters leaf1 = win::cpuid(1);
        s.hasMMX = (leaf1.edx >> 23) & 1;
        s.hasSSE = (leaf1.edx >> 25) & 1;
        s.hasSSE2 = (leaf1.edx >> 26) & 1;
        s.hasRDTSC = (leaf1.edx >> 4) & 1;
        // 3DNow! is bit 31 of EDX of the extended leaf 0x80000001, which
        // exists when the extended leaf count reaches it.
        const win::CpuidRegisters extended = win::cpuid(0x80000000u);
        if (extended.eax >= 0x80000001u)
            s.has3DNow = (win::cpuid(0x80000001u).edx >> 31) & 1;
    }
}

// The right side isolates the lowest set bit: 8 gives 8 and passes, 12 gives 4 and fails. Zero
// passes too, and alignedMalloc then raises it to 4.
bool isPow2(std::size_t alignment) { return alignment == (alignment & (0 - alignment)); }

}  // namespace

namespace _internal {

std::string architectureText(std::uint32_t processors, std::uint64_t highestAddress, std::uint16_t architecture) {
    // A highest address of 0x7FFEFFFF has the floor 30 and gives 32. 0x7FFFFFFEFFFF has the floor
    // 46 and gives 48, the width in use and not the pointer size.
    const int addressWidth = static_cast<int>(std::floor(std::log2(static_cast<double>(highestAddress)))) + 2;
    const char* name;
    switch (architecture) {
    case win::PROCESSOR_ARCHITECTURE_INTEL: name = "Intel"; break;
    case win::PROCESSOR_ARCHITECTURE_MIPS: name = "MIPS"; break;
    case win::PROCESSOR_ARCHITECTURE_ALPHA: name = "Alpha"; break;
    case win::PROCESSOR_ARCHITECTURE_PPC: name = "Power PC"; break;
    default: name = "Unknown"; break;
    }
    return format("%d x %d-bit %s processor", static_cast<int>(processors), addressWidth, name);
}

std::string operatingSystemText(bool queried, const win::OSVERSIONINFOA& version) {
    if (!queried)
        return "Windows";
    return format("Windows %d.%d build %d Platform %d %s", static_cast<int>(version.dwMajorVersion),
                  static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber),
                  static_cast<int>(version.dwPlatformId), version.szCSDVersion);
}

double localTimeAtStart(const win::WallClockTime& clock) {
    // The timezone counts minutes west of UTC: 300 takes off 18000 seconds, and daylight saving
    // gives 3600 back.
    return static_cast<double>(clock.time) + clock.millitm * 0.001 - clock.timezone * 60.0 +
           (clock.dstflag ? 3600.0 : 0.0);
}

}  // namespace _internal

void System::initialize() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until the record is complete, so later reads
    // need no lock.
    std::call_once(once, fillSystemInfo);
}

void* System::malloc(std::size_t bytes) { return BlockPool::process().malloc(bytes); }

void System::free(void* block) {
    if (block != nullptr)
        BlockPool::process().free(block);
}

void* System::realloc(void* block, std::size_t bytes) { return BlockPool::process().realloc(block, bytes); }

void* System::calloc(std::size_t count, std::size_t size) {
    // Dividing the limit tests the product without computing it; a wrapped product would return a
    // block smaller than the caller asked for.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return nullptr;
    void* block = System::malloc(count * size);
    if (block != nullptr)
        System::memset(block, 0, count * size);
    return block;
}

// Over-allocates from the pool and keeps the pool's own pointer in the slot just before the
// returned address. Such a block must therefore go back through alignedFree; System::free would
// receive an address the pool did not hand out.
void* System::alignedMalloc(std::size_t bytes, std::size_t alignment) {
    V3D_CHECK(isPow2(alignment), "alignment must be a power of 2");
    if (alignment < 4)
        alignment = 4;
    constexpr std::size_t slot = sizeof(void*);
    // Keeps the sum in the request below from wrapping round to a small size.
    if (bytes > std::numeric_limits<std::size_t>::max() - alignment - slot)
        return nullptr;
    void* block = System::malloc(bytes + alignment + slot);
    if (block == nullptr)
        return nullptr;
    // The lowest multiple of the alignment with room for the slot before it
    // (also when a failed check let a non-power of two through).
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    // With 8-byte pointers, alignment 16 and a block at 0x1000, this is 0x1017 rounded down to
    // 0x1010, and the slot lies at 0x1008. The result is at most slot + alignment - 1 past the
    // start, so the requested bytes still fit.
    const std::uintptr_t result = (start + slot + alignment - 1) / alignment * alignment;
    // Copied bytewise because an alignment of 4 can leave the slot misaligned for an 8-byte
    // pointer.
    std::memcpy(reinterpret_cast<void*>(result - slot), &block, slot);
    return reinterpret_cast<void*>(result);
}

void System::alignedFree(void* block) {
    if (block == nullptr)
        return;
    void* pooled;
    std::memcpy(&pooled, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
    System::free(pooled);
}

void System::memcpy(void* destination, const void* source, std::size_t bytes) {
    initialize();
#ifdef V3D_HAS_MMX_PATH
    const SystemInfo& s = info();
    // Longer copies use stores that bypass the cache; short ones gain nothing from that and go to
    // std::memcpy.
    if (s.hasMMX && (s.hasSSE2 || s.hasSSE) && bytes > 64) {
        const char* from = static_cast<const char*>(source);
        char* to = static_cast<char*>(destination);
        for (std::size_t blocks = bytes / 64; blocks > 0; --blocks, from += 64, to += 64) {
            __m64 v[8];
            // Loading through std::memcpy lets the source have any alignment.
            std::memcpy(v, from, 64);
            for (int i = 0; i < 8; ++i)
                _mm_stream_pi(reinterpret_cast<__m64*>(to + 8 * i), v[i]);
        }
        // MMX shares its registers with the x87 unit, so they must be released before later
        // floating-point code. The fence then orders the streamed stores before the writes that
        // follow.
        _mm_empty();
        _mm_sfence();
        // Both pointers now stand past the whole blocks: of 200 bytes, 192 were streamed and 8
        // remain.
        std::memcpy(to, from, bytes % 64);
        return;
    }
#endif
    std::memcpy(destination, source, bytes);
}

void System::memset(void* destination, std::uint8_t value, std::size_t bytes) {
    initialize();
#ifdef V3D_HAS_MMX_PATH
    const SystemInfo& s = info();
    if (s.hasMMX && s.hasSSE && bytes > 16) {
        // Repeats the byte four times: 0xAB becomes 0xABABABAB.
        const std::uint32_t pattern32 = value * 0x01010101u;
        const __m64 pattern = _mm_set_pi32(static_cast<int>(pattern32), static_cast<int>(pattern32));
        char* to = static_cast<char*>(destination);
        // Of 100 bytes, 96 are streamed in steps of 16 and the last 4 are set below.
        const std::size_t whole = bytes - bytes % 16;
        for (std::size_t i = 0; i < whole; i += 16) {
            _mm_stream_pi(reinterpret_cast<__m64*>(to + i), pattern);
            _mm_stream_pi(reinterpret_cast<__m64*>(to + i + 8), pattern);
        }
        _mm_empty();
        _mm_sfence();
        std::memset(to + whole, value, bytes % 16);
        return;
    }
#endif
    std::memset(destination, value, bytes);
}

double System::getTick() {
    initialize();
    const SystemInfo& s = info();
    // Without a counter the clock stands still at 0.
    if (s.counterFrequency == 0)
        return 0;
    // Starting from counterStart makes a query that leaves the variable alone count as 0 seconds
    // elapsed.
    std::int64_t now = s.counterStart;
    win::QueryPerformanceCounter(&now);
    return static_cast<double>(now - s.counterStart) / static_cast<double>(s.counterFrequency);
}

double System::getLocalTime() { return getTick() + info().localTimeAtStart; }

const std::string& System::cpuVendorId() {
    // Must come before the static copy, which is made once and would otherwise keep the unfilled
    // default for the rest of the process. The other text accessors follow the same order.
    initialize();
    static const std::string text = info().cpuVendor;
    return text;
}

int System::machineByteOrder() { return 1; }

const std::string& System::operatingSystemText() {
    initialize();
    static const std::string text = info().operatingSystem;
    return text;
}

const std::string& System::cpuArchitectureText() {
    initialize();
    static const std::string text = info().architecture;
    return text;
}

const std::string& System::versionText() {
    initialize();
    static const std::string text = info().version;
    return text;
}

int System::version() { return versionNumber; }

bool System::hasCPUID() {
    initialize();
    return info().hasCPUID;
}
bool System::hasMMX() {
    initialize();
    return info().hasMMX;
}
bool System::hasSSE() {
    initialize();
    return info().hasSSE;
}
bool System::hasSSE2() {
    initialize();
    return info().hasSSE2;
}
bool System::hasRDTSC() {
    initialize();
    return info().hasRDTSC;
}
bool System::has3DNow() {
    initialize();
    return info().has3DNow;
}

// Writes three brace-enclosed sections. Each pushIndent has its popIndent before the closing
// brace, so the brace lines up with the section name and the caller's indentation is unchanged at
// the end.
void System::describeSystem(TextOutput& t) {
    t.writeSymbols("OS", "{");
    t.writeNewline();
    t.pushIndent();
    t.writeSymbols("Name", "=");
    t.writeString(operatingSystemText());
    t.writeNewline();
    t.popIndent();
    t.writeSymbols("}");
    t.writeNewline();
    t.writeNewline();

    t.writeSymbols("CPU", "{");
    t.writeNewline();
    t.pushIndent();
    t.writeSymbols("Vendor", "=");
    t.writeString(cpuVendorId());
    t.writeNewline();
    t.writeSymbols("Architecture", "=");
    t.writeString(cpuArchitectureText());
    t.writeNewline();
    const struct {
        const char* name;
        bool value;
    } flags[] = {{"hasCPUID", hasCPUID()}, {"hasMMX", hasMMX()},     {"hasSSE", hasSSE()},
                 {"hasSSE2", hasSSE2()},   {"has3DNow", has3DNow()}, {"hasRDTSC", hasRDTSC()}};
    for (const auto& flag : flags) {
        t.writeSymbols(flag.name, "=", flag.value ? "Yes" : "No");
        t.writeNewline();
    }
    t.popIndent();
    t.writeSymbols("}");
    t.writeNewline();
    t.writeNewline();

    t.writeSymbols("V3D", "{");
    t.writeNewline();
    t.pushIndent();
    t.writeSymbols("Link version", "=");
    t.writeNumber(versionNumber);
    t.writeNewline();
    t.writeSymbols("Compile version", "=");
    t.writeString(versionText());
    t.writeNewline();
    t.popIndent();
    t.writeSymbols("}");
    t.writeNewline();
    t.writeNewline();
}

void System::describeSystem(std::string& out) {
    TextOutput::Settings settings;
    settings.wrapMode = 1;
    // Wrap mode 1 breaks at blanks only, so a word longer than the line stays whole.
    settings.columnCount = 80;
    settings.indentWidth = 4;
    // Style 0 ends lines with "\r\n".
    settings.newlineStyle = 0;
    settings.convertNewlines = true;
    TextOutput t(settings);
    describeSystem(t);
    t.commitString(out);
}

std::string vformat(const char* fmt, va_list args) {
    va_list measure;
    // A va_list is used up by one pass, and the text is formatted twice: once to measure and once
    // to write.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (length < 0)
        throw std::runtime_error(std::string("Unable to format \"") + fmt + "\"");
    // Up to 160 characters and the final zero fit the stack buffer, so short texts need no pool
    // block.
    if (length <= 160) {
        char buffer[161];
        std::vsnprintf(buffer, sizeof buffer, fmt, args);
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    char* buffer = static_cast<char*>(System::malloc(std::size_t(length) + 1));
    if (buffer == nullptr)
        throw std::bad_alloc();
    std::vsnprintf(buffer, std::size_t(length) + 1, fmt, args);
    std::string result(buffer, static_cast<std::size_t>(length));
    System::free(buffer);
    return result;
}

std::string vformatAndEnd(const char* fmt, va_list& args) {
    // The destructor ends the list even when vformat throws, which a plain va_end after the call
    // would miss.
    struct End {
        va_list& args;
        ~End() { va_end(args); }
    } end{args};
    return vformat(fmt, args);
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    return vformatAndEnd(fmt, args);
}

}  // namespace V3D
