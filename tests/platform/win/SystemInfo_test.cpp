/*
 * Checks the system and version records against what the host reports through sysconf and uname,
 * so most expected values follow the machine the tests run on. The version query needs the caller
 * to fill in the record's size field first.
 */
#include "platform/win/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

TEST(SystemInfo, ReportsProcessorsArchitectureAndAddressRange) {
    win::SYSTEM_INFO info;
    win::GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, static_cast<std::uint32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
#if defined(__x86_64__)
    EXPECT_EQ(info.wProcessorArchitecture, win::PROCESSOR_ARCHITECTURE_AMD64);
    // Four-level paging: user space ends one page below 2^47.
    EXPECT_EQ(info.lpMaximumApplicationAddress, 0x7FFFFFFFEFFFull);
#endif
    // The address of a local variable lies below the highest address.
    int local = 0;
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(&local), info.lpMaximumApplicationAddress);
}

TEST(SystemInfo, VersionCarriesTheKernelNumbers) {
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    unsigned major = 0, minor = 0, patch = 0;
    // A release such as 6.1.0-13-generic gives 6, 1 and 0; a number the text lacks stays at zero.
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);

    win::OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(win::machineKernelVersion(&version));
    EXPECT_EQ(version.dwMajorVersion, major);
    EXPECT_EQ(version.dwMinorVersion, minor);
    EXPECT_EQ(version.dwBuildNumber, patch);
    EXPECT_EQ(version.dwPlatformId, win::VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::strncmp(version.szCSDVersion, names.version, sizeof version.szCSDVersion - 1), 0);
}

TEST(SystemInfo, VersionQueryFailsOnAWrongSizeField) {
    for (std::uint32_t size : {0u, 147u, 156u}) {
        win::OSVERSIONINFOA version;
        version.dwOSVersionInfoSize = size;
        // 77 is a marker value: finding it afterwards shows that the refused call did not write
        // the field.
        version.dwMajorVersion = 77;
        EXPECT_FALSE(win::machineKernelVersion(&version)) << size;
        EXPECT_EQ(version.dwMajorVersion, 77u) << "record unchanged for size " << size;
    }
}

TEST(SystemInfo, ExecutablePathNamesThisProgram) {
    const std::string path = win::executablePath();
    ASSERT_FALSE(path.empty());
    // Without a slash, npos + 1 wraps to 0 and the whole path is compared.
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "platform_tests");
}
