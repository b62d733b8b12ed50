// Processor, address-space and operating-system facts, shaped like the
// Win32 system-information and version queries.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// Processor-architecture codes of the system-information query.
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_MIPS = 1;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_ALPHA = 2;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_PPC = 3;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO {
    std::uint16_t wProcessorArchitecture = 0;
    std::uint32_t dwNumberOfProcessors = 0;
    std::uint64_t lpMaximumApplicationAddress = 0;  // highest user-space address
};

// Fills the processor count, architecture code and highest address that an
// application can map on this machine.
void GetSystemInfo(SYSTEM_INFO* info);

constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

// The version record; its size field must be set to sizeof(OSVERSIONINFOA)
// (148) before the query, as callers of the query do.
struct OSVERSIONINFOA {
    std::uint32_t dwOSVersionInfoSize = 0;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148, "version record layout");

// Fills the version with the kernel's numbers (a fact of the machine; the
// window layer's GetVersionEx gives the user interface's fixed answer): its release "major.minor.patch"
// gives major, minor and build, the platform is the NT family, and the
// update text is the kernel's build description. Returns false (record
// unchanged) when the size field is wrong or the kernel cannot be asked.
bool machineKernelVersion(OSVERSIONINFOA* info);

// Full path of the running executable (empty when it cannot be read).
std::string executablePath();

}  // namespace win
