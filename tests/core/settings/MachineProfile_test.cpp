/*
 * Tests how the machine profile is put together from system files, processor timing and the OpenGL
 * device. FakeMachine points the hardware and display readers at a temporary folder; a test writes
 * the facts it needs there and then calls probe(). The clock arithmetic and the choice of shader
 * model take plain arguments and are checked from tables. The sources and the device are
 * process-wide, so FakeMachine sets them back when it ends.
 */
#include "core/settings/MachineProfile.h"

#include "platform/win/Display.h"
#include "platform/win/Registry.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace VNT {
namespace machine_profile_test {
namespace {

// An ofstream does not create folders, so the missing ones are made first. Tests can then write a
// nested path such as drm/card0/device/vendor directly.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// The machine's hardware description and display facts from files of the
// test; the real sources come back afterwards.
struct FakeMachine {
    testing_support::TempUserFolders folders;
    std::string root = folders.root.path;

    // Only cpuinfo is written here. The other paths lead to nothing until a test writes there,
    // which is how MissingFacts gets its missing facts.
    FakeMachine(const std::string& cpuinfo) {
        writeFile(root + "/cpuinfo", cpuinfo);
        win::RegistryHardwareSources hardware;
        hardware.cpuinfo = root + "/cpuinfo";
        hardware.cpuFolder = root + "/cpu";
        hardware.dmiFolder = root + "/dmi";
        win::setRegistryHardwareSources(hardware);
        win::DisplaySources display;
        display.drmFolder = root + "/drm";
        display.moduleFolder = root + "/module";
        display.meminfo = root + "/meminfo";
        win::setDisplaySources(display);
    }
    ~FakeMachine() {
        // Without this, later tests would go on reading from a folder that has been deleted.
        win::setRegistryHardwareSources(win::RegistryHardwareSources());
        win::setDisplaySources(win::DisplaySources());
        MachineProfile::setOpenGLDevice(nullptr);
    }
};

// Two blocks in the layout of /proc/cpuinfo on Linux, each closed by a blank line; probe() should
// count 2 processors at 2400 MHz.
const char twoProcessors[] =
    "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU @ 2.40GHz\ncpu MHz\t\t: 2400.000\n\n"
    "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU @ 2.40GHz\ncpu MHz\t\t: 2400.000\n\n";

TEST(MachineProfile, ProcessorMemoryAndScreen) {
    FakeMachine machine(twoProcessors);
    // 16384000 kB / 1024 gives the 16000 expected for ram.
    writeFile(machine.root + "/meminfo", "MemTotal:       16384000 kB\nMemFree: 1 kB\n");
    writeFile(machine.root + "/dmi/product_name", "Test Machine 9000\n");
    writeFile(machine.root + "/drm/card0-eDP-1/status", "connected\n");
    // The first line is the one expected as the resolution; the second shows that later modes are
    // passed over.
    writeFile(machine.root + "/drm/card0-eDP-1/modes", "1920x1080\n1280x720\n");
    writeFile(machine.root + "/drm/card0/device/vendor", "0x8086\n");
    writeFile(machine.root + "/drm/card0/device/device", "0x5917\n");
    // Given in bytes: 268435456 / 1048576 gives the 256 expected as video memory.
    writeFile(machine.root + "/drm/card0/device/mem_info_vram_total", "268435456\n");
    // The file only brings the folder into being, so that the card's driver link has a target. The
    // last part of that target, i915, is the driver name.
    writeFile(machine.root + "/drivers/i915/x", "");
    std::filesystem::create_directory_symlink(machine.root + "/drivers/i915",
                                              machine.root + "/drm/card0/device/driver");
    writeFile(machine.root + "/module/i915/version", "1.6.0\n");

    const MachineProfile profile = MachineProfile::probe();
    EXPECT_EQ(2400, profile.cpuSpeed);
    EXPECT_EQ(2, profile.cpuCount);
    EXPECT_EQ("Test CPU @ 2.40GHz", profile.cpu);
    EXPECT_EQ(16000, profile.ram);
    EXPECT_EQ("1920x1080", profile.resolution);
    EXPECT_EQ(256, profile.videoMemory);
    EXPECT_EQ("Test Machine 9000", MachineProfile::systemProductName());
    // Joins the driver name, the vendor and device numbers without their 0x, and the version from
    // the module folder of the same name.
    EXPECT_EQ("i915 8086:5917 drv=1.6.0", MachineProfile::graphicsCard());
}

TEST(MachineProfile, MissingFacts) {
    FakeMachine machine("");
    const MachineProfile profile = MachineProfile::probe();
    EXPECT_EQ(0, profile.cpuCount);
    EXPECT_EQ("?", profile.cpu);
    EXPECT_EQ("0x0", profile.resolution);
    EXPECT_EQ(0, profile.videoMemory);
    EXPECT_GT(profile.ram, 0) << "the system's own count when the file has none";
    EXPECT_EQ("?", MachineProfile::systemProductName());
    EXPECT_EQ("", MachineProfile::graphicsCard()) << "no display adapter";
    // Without an OpenGL device nothing of OpenGL is read.
    EXPECT_EQ(0, profile.shaderModel);
    EXPECT_EQ("?", profile.glVendor);
    EXPECT_EQ("?", profile.glRenderer);
}

TEST(MachineProfile, ASlowRatedClockIsMeasured) {
    FakeMachine machine("processor\t: 0\nmodel name\t: Slow\ncpu MHz\t\t: 200.000\n");
    const int mhz = MachineProfile::probe().cpuSpeed;
    EXPECT_NE(200, mhz);
    // The measured clock depends on the machine running the test, so either the fallback 1400 or a
    // figure from 100 to 50000 will do.
    EXPECT_TRUE(mhz == 1400 || (mhz >= 100 && mhz <= 50000)) << mhz;
}

TEST(MachineProfile, ClockFromCycles) {
    // The results follow (wait - loop) / 100000, cut to a whole number: 200000000 - 2000 gives
    // 1999.98, so 1999. A result outside 100 to 50000 becomes 1400: 9999999 gives 99 and
    // 5000100000 gives 50001, each just past a limit.
    const struct {
        std::int64_t wait, loop;
        int mhz;
    } rows[] = {
        // Two 50 ms waits at 2 GHz, loops of 1000 cycles each.
        {200000000, 2000, 1999},
        {20000000, 0, 200},
        {9999999, 0, 1400},  // below 100 MHz
        {10000000, 0, 100},
        {5000000000, 0, 50000},
        {5000100000, 0, 1400},  // above 50000 MHz
        {0, 0, 1400},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.mhz, MachineProfile::clockFromCycles(row.wait, row.loop)) << row.wait;
}

TEST(MachineProfile, ShaderModelOfExtensions) {
    // GL_ARB_fragment_shader needs its vertex partner to reach 2 and gives 1 alone.
    // GL_NV_register_combiners2 gives 1 where GL_NV_register_combiners gives 1.2, so names must be
    // matched whole and not as the start of a longer one.
    const struct {
        const char* extensions;
        float model;
    } rows[] = {
        {"GL_ARB_fragment_shader GL_ARB_vertex_shader", 2},
        {"GL_ARB_shader_objects GL_ARB_shading_language_100", 2},
        {"GL_ARB_fragment_shader", 1},
        {"GL_ATI_fragment_shader", 2},
        {"GL_NV_fragment_program", 2},
        {"GL_ATI_texture_env_combine3", 1.4f},
        {"GL_NV_texture_shader3 GL_NV_register_combiners", 1.4f},
        {"GL_NV_register_combiners", 1.2f},
        {"GL_NV_register_combiners2", 1},
        {"", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.model, MachineProfile::shaderModelOf(row.extensions)) << row.extensions;
}

TEST(MachineProfile, OpenGLDevice) {
    FakeMachine machine(twoProcessors);
    OpenGLDeviceInfo device{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)",
                            "GL_ARB_multitexture GL_ARB_shader_objects GL_ARB_shading_language_100"};
    MachineProfile::setOpenGLDevice(&device);
    const MachineProfile profile = MachineProfile::probe();
    EXPECT_EQ(2, profile.shaderModel);
    EXPECT_EQ("Mesa", profile.glVendor);
    EXPECT_EQ("llvmpipe (LLVM 15.0.6, 256 bits)", profile.glRenderer);
    // With the device cleared the next probe() gives "?" again, so the vendor is not kept from the
    // earlier call.
    MachineProfile::setOpenGLDevice(nullptr);
    EXPECT_EQ("?", MachineProfile::probe().glVendor);
}

TEST(MachineProfile, OperatingSystem) {
    EXPECT_EQ(2, MachineProfile::osPlatformId());
    const std::string version = MachineProfile::osVersion();
    EXPECT_EQ(0u, version.find("148.")) << version;
    int dots = 0;
    for (char c : version)
        dots += c == '.' ? 1 : 0;
    // Three dots mean a version of four parts.
    EXPECT_EQ(3, dots) << version;
}

}  // namespace
}  // namespace machine_profile_test
}  // namespace VNT
