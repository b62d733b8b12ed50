// The profile of the machine that the diagnostics settings show and the
// application uploads: operating system, processor, memory, screen, display
// adapter and OpenGL capabilities. Nothing is cached: every probe asks the
// system again.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

// What the OpenGL render device reports once it has been initialised.
struct OpenGLDeviceInfo {
    std::string vendor;
    std::string renderer;
    std::string extensions;  // the extension string, names separated by blanks
};

class MachineProfile {
public:
    float shaderModel = 0;  // 0 while no OpenGL device has been initialised
    int videoMemory = 0;    // MiB of local video memory
    int cpuSpeed = 0;       // processor clock in MHz
    int cpuCount = 0;
    std::string glVendor = "?";
    std::string glRenderer = "?";
    std::string cpu = "?";   // processor name
    int ram = 0;             // MiB of physical memory
    std::string resolution;  // "width" "x" "height" of the primary screen

    // Gathers every field above.
    static MachineProfile probe();

    // Values read without the probe.
    static int osPlatformId();
    // "%d.%d.%d.%d": the size of the system's version record (148), the
    // major and minor version and the build number.
    static std::string osVersion();
    // The machine model, or "?".
    static std::string systemProductName();
    // The first display adapter's name, " drv=" and its driver version ("?"
    // when unknown); empty when there is no display adapter.
    static std::string graphicsCard();

    // Sets the device-initialised flag with the device's texts; the
    // application calls it once its OpenGL render device has been
    // initialised. Null clears it.
    static void setOpenGLDevice(const OpenGLDeviceInfo* device);

    // The shader model an extension list supports: 2, 1.4, 1.2 or 1.
    static float shaderModelOf(const std::string& extensions);
    // The clock in MHz from the cycles of two 50 ms waits and of two loops
    // that measure the cost of reading the counter; a result outside 100 to
    // 50000 gives 1400.
    static int clockFromCycles(std::int64_t waitCycles, std::int64_t loopCycles);
};

}  // namespace VNT
