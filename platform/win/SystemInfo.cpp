/*
 * Answers questions about the machine and the running process by asking the system afresh at each
 * call, through uname, sysconf and the /proc/self/exe link. Nothing is kept between calls, so they
 * need no set order. A query that fails turns into a fallback value, false or an empty string.
 */
#include "platform/win/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace win {

namespace {

std::uint16_t architectureCode(const char* machine) {
    if (std::strcmp(machine, "x86_64") == 0)
        return PROCESSOR_ARCHITECTURE_AMD64;
    if (std::strcmp(machine, "aarch64") == 0)
        return PROCESSOR_ARCHITECTURE_ARM64;
    if (std::strncmp(machine, "arm", 3) == 0)
        return PROCESSOR_ARCHITECTURE_ARM;
    // The second character is left open, so i386 and i686 both match.
    if (machine[0] == 'i' && std::strcmp(machine + 2, "86") == 0)
        return PROCESSOR_ARCHITECTURE_INTEL;
    if (std::strncmp(machine, "mips", 4) == 0)
        return PROCESSOR_ARCHITECTURE_MIPS;
    if (std::strncmp(machine, "ppc", 3) == 0)
        return PROCESSOR_ARCHITECTURE_PPC;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

// Linux keeps the last page below the user-space limit unmapped; the limit is
// 2^47 with four-level paging on x86-64 and 2^48 on arm64 (3 GiB on i386).
std::uint64_t highestApplicationAddress() {
    const std::uint64_t pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
#if defined(__x86_64__)
    // With 4096-byte pages this gives 0x7FFFFFFFEFFF.
    return (std::uint64_t(1) << 47) - pageSize - 1;
#elif defined(__aarch64__)
    return (std::uint64_t(1) << 48) - pageSize - 1;
#else
    return 0xC0000000u - pageSize - 1;
#endif
}

}  // namespace

void GetSystemInfo(SYSTEM_INFO* info) {
    utsname names;
    info->wProcessorArchitecture =
        uname(&names) == 0 ? architectureCode(names.machine) : PROCESSOR_ARCHITECTURE_UNKNOWN;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure; the count then falls back to 1, so it is never 0.
    info->dwNumberOfProcessors = processors > 0 ? static_cast<std::uint32_t>(processors) : 1;
    info->lpMaximumApplicationAddress = highestApplicationAddress();
}

bool machineKernelVersion(OSVERSIONINFOA* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return false;
    utsname names;
    if (uname(&names) != 0)
        return false;
    unsigned major = 0, minor = 0, patch = 0;
    // Two numbers are enough: "6.8.0-45-generic" gives 6, 8 and 0, while "6.8-rc1" stops after the
    // 8 and leaves patch at 0.
    if (std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch) < 2)
        return false;
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = patch;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", names.version);
    return true;
}

std::string executablePath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the length has to come from n.
    return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace win
