/*
 * Checks the display queries against a made-up tree of files instead of the machine's own
 * hardware. A fixture object points the layer at a temporary folder; each test then writes the
 * cards, connectors and drivers it needs and asks for adapters, screen size, memory or driver
 * version. The files appear after the sources are set, so the layer has to read them when it is
 * asked.
 */
#include "platform/win/Display.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// The sources are shared by the whole process, so the destructor puts the default ones back for
// the tests that follow. The folder must stay the first member: drm is built from its path, and
// the folder is destroyed only after the sources are reset.
struct FakeDisplays {
    testing_support::TempFolder folder;
    std::string drm = folder.path + "/drm";
    FakeDisplays() {
        win::DisplaySources sources;
        sources.drmFolder = drm;
        sources.moduleFolder = folder.path + "/module";
        sources.meminfo = folder.path + "/meminfo";
        win::setDisplaySources(sources);
    }
    ~FakeDisplays() { win::setDisplaySources(win::DisplaySources()); }
};

TEST(Display, AdaptersInTheOrderOfTheirNumbers) {
    FakeDisplays fake;
    writeFile(fake.drm + "/card10/device/vendor", "0x1002\n");
    writeFile(fake.drm + "/card10/device/device", "0x73bf\n");
    writeFile(fake.drm + "/card2/dev", "226:2\n");
    writeFile(fake.drm + "/card2-HDMI-A-1/status", "connected\n");
    writeFile(fake.drm + "/renderD128/dev", "226:128\n");
    win::DISPLAY_DEVICEA device;
    // As text card10 sorts before card2, but by number card2 is index 0 and card10 index 1. The
    // connector card2-HDMI-A-1 and renderD128 are no adapters, so index 2 is past the end.
    ASSERT_TRUE(win::EnumDisplayDevices(nullptr, 0, &device, 0));
    EXPECT_EQ("card2", device.DeviceName);
    EXPECT_EQ("card2", device.DeviceString) << "no driver and no ids known";
    std::string version;
    EXPECT_FALSE(win::GetDisplayDriverVersion(device, version));
    ASSERT_TRUE(win::EnumDisplayDevices(nullptr, 1, &device, 0));
    EXPECT_EQ("card10", device.DeviceName);
    // The two ids lose their 0x and their line end: 0x1002 and 0x73bf become 1002:73bf.
    EXPECT_EQ("1002:73bf", device.DeviceString);
    EXPECT_FALSE(win::EnumDisplayDevices(nullptr, 2, &device, 0));
    // With a device name given the answer is false, even though this adapter exists.
    EXPECT_FALSE(win::EnumDisplayDevices("card2", 0, &device, 0));
}

TEST(Display, PrimaryScreenIsTheFirstConnectedConnector) {
    FakeDisplays fake;
    writeFile(fake.drm + "/card0/dev", "226:0\n");
    writeFile(fake.drm + "/card0-DP-1/status", "disconnected\n");
    writeFile(fake.drm + "/card0-DP-1/modes", "3840x2160\n");
    writeFile(fake.drm + "/card0-HDMI-A-1/status", "connected\n");
    writeFile(fake.drm + "/card0-HDMI-A-1/modes", "2560x1440\n1920x1080\n");
    // DP-1 comes first by name but is disconnected, so its 3840x2160 is passed over. HDMI-A-1
    // lists two modes, and the first line counts.
    EXPECT_EQ(2560, win::machineScreenMetric(win::MACHINE_SCREEN_WIDTH));
    EXPECT_EQ(1440, win::machineScreenMetric(win::MACHINE_SCREEN_HEIGHT));
    EXPECT_EQ(0, win::machineScreenMetric(7));
}

TEST(Display, NothingKnown) {
    FakeDisplays fake;
    win::DISPLAY_DEVICEA device;
    EXPECT_FALSE(win::EnumDisplayDevices(nullptr, 0, &device, 0));
    EXPECT_EQ(0, win::machineScreenMetric(win::MACHINE_SCREEN_WIDTH));
    EXPECT_EQ(0u, win::GetTotalLocalVideoMemory());
    win::MEMORYSTATUS memory;
    win::GlobalMemoryStatus(&memory);
    EXPECT_GT(memory.dwTotalPhys, 0u) << "the system's own count";
}

TEST(Display, DriverVersionFallsBackToTheKernelRelease) {
    FakeDisplays fake;
    // The file x serves only to make the driver's folder, which the link below leads to; the last
    // part of that path is the driver's name.
    writeFile(fake.folder.path + "/drivers/amdgpu/x", "");
    writeFile(fake.drm + "/card0/device/vendor", "0x1002\n");
    std::filesystem::create_directories(fake.drm + "/card0/device");
    std::filesystem::create_directory_symlink(fake.folder.path + "/drivers/amdgpu", fake.drm + "/card0/device/driver");
    win::DISPLAY_DEVICEA device;
    ASSERT_TRUE(win::EnumDisplayDevices(nullptr, 0, &device, 0));
    EXPECT_EQ("amdgpu", device.DeviceString) << "ids only when both are known";
    std::string version;
    // No module folder was made, so there is no version of the driver itself to read. The kernel
    // release differs between machines, so the test asks only for some text.
    ASSERT_TRUE(win::GetDisplayDriverVersion(device, version));
    EXPECT_FALSE(version.empty());
}

}  // namespace
