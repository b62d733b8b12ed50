/*
 * Collects a snapshot of the machine from the registry, system calls and a stored copy of the
 * OpenGL device's texts. That copy has to be handed over through setOpenGLDevice before probe
 * runs, or the shader model stays 0 and the vendor and renderer stay "?". It is the only state
 * kept between calls, and a mutex guards it. The clock speed is taken from the registry when the
 * figure is plausible and is otherwise measured by busy waits, so a probe can block its caller for
 * about 100 ms.
 */
#include "core/settings/MachineProfile.h"

#include "platform/win/Clock.h"
#include "platform/win/CpuInfo.h"
#include "platform/win/Display.h"
#include "platform/win/SystemInfo.h"

#include "V3D/RegistryUtil.h"

#include <memory>
#include <mutex>
#include <sstream>

namespace VNT {

namespace {

const char processorKey[] = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";

std::mutex deviceMutex;
std::unique_ptr<OpenGLDeviceInfo> device;

// Compares whole blank-separated words, so a name that is merely the beginning of a longer
// extension name does not match, as it would in a substring search.
bool hasExtension(const std::string& extensions, const char* name) {
    std::istringstream in(extensions);
    std::string word;
    while (in >> word)
        if (word == name)
            return true;
    return false;
}

// Time-stamp-counter cycles of a busy wait of the given performance-counter
// ticks, and of a loop that ends as soon as the elapsed count differs from
// them (at its first reading, in practice).
void measureCycles(std::int64_t ticks, std::int64_t& waitCycles, std::int64_t& loopCycles) {
    std::int64_t start = 0, now = 0;
    std::uint64_t begin = win::readTimeStampCounter();
    win::QueryPerformanceCounter(&start);
    do
        win::QueryPerformanceCounter(&now);
    while (now - start < ticks);
    // Adds to the caller's total instead of assigning it, so both totals must start at 0 and end
    // up holding the sum over the rounds.
    waitCycles += static_cast<std::int64_t>(win::readTimeStampCounter() - begin);

    begin = win::readTimeStampCounter();
    win::QueryPerformanceCounter(&start);
    do
        win::QueryPerformanceCounter(&now);
    while (now - start == ticks);
    loopCycles += static_cast<std::int64_t>(win::readTimeStampCounter() - begin);
}

int measureCpuSpeed() {
    std::int32_t mhz = 0;
    // A registry figure of 300 or less is treated like a missing one and leads on to the
    // measurement.
    if (V3D::RegistryUtil::readInt32(std::string(processorKey) + "0\\~MHz", mhz) && mhz > 300)
        return mhz;
    std::int64_t frequency = 0;
    // Without a working counter or CPUID nothing can be measured; zero cycles work out as 0 MHz,
    // which is below 100 and so yields 1400.
    if (!win::QueryPerformanceFrequency(&frequency) || frequency <= 0 || !win::hasCpuid())
        return MachineProfile::clockFromCycles(0, 0);
    // The number of counter ticks in 50 ms: a frequency of 10,000,000 per second gives 500,000.
    const std::int64_t ticks = frequency * 50 / 1000;
    std::int64_t waitCycles = 0, loopCycles = 0;
    for (int i = 0; i < 2; ++i)
        measureCycles(ticks, waitCycles, loopCycles);
    return MachineProfile::clockFromCycles(waitCycles, loopCycles);
}

// Probes the subkeys 0, 1, 2 and so on until one is absent, so a gap in the numbering ends the
// count there and no subkeys give 0.
int countProcessors() {
    int count = 0;
    while (V3D::RegistryUtil::keyExists(processorKey + std::to_string(count)))
        ++count;
    return count;
}

std::string registryText(const std::string& path) {
    std::string text;
    if (!V3D::RegistryUtil::readString(path, text))
        return "?";
    return text;
}

}  // namespace

float MachineProfile::shaderModelOf(const std::string& extensions) {
    // The tests go from the highest model down and the first match wins, so their order matters.
    // Here both extensions of a pair must be present.
    if ((hasExtension(extensions, "GL_ARB_fragment_shader") && hasExtension(extensions, "GL_ARB_vertex_shader")) ||
        (hasExtension(extensions, "GL_ARB_shader_objects") && hasExtension(extensions, "GL_ARB_shading_language_100")))
        return 2;
    if (hasExtension(extensions, "GL_ATI_fragment_shader") || hasExtension(extensions, "GL_NV_fragment_program"))
        return 2;
    if (hasExtension(extensions, "GL_ATI_texture_env_combine3") || hasExtension(extensions, "GL_NV_texture_shader3"))
        return 1.4f;
    if (hasExtension(extensions, "GL_NV_register_combiners"))
        return 1.2f;
    return 1;
}

int MachineProfile::clockFromCycles(std::int64_t waitCycles, std::int64_t loopCycles) {
    // Taking off the loop cycles removes the cost of reading the counters; the divisions are for
    // two rounds, 50 ms each, and kHz to MHz. For example, (300,200,000 - 200,000) / 2 / 50 / 1000
    // = 3000.
    const std::int64_t mhz = (waitCycles - loopCycles) / 2 / 50 / 1000;
    return mhz >= 100 && mhz <= 50000 ? static_cast<int>(mhz) : 1400;
}

void MachineProfile::setOpenGLDevice(const OpenGLDeviceInfo* info) {
    std::lock_guard<std::mutex> lock(deviceMutex);
    // The copy is owned here, so the caller may discard its own object after the call.
    device.reset(info ? new OpenGLDeviceInfo(*info) : nullptr);
}

MachineProfile MachineProfile::probe() {
    MachineProfile profile;
    {
        // The lock covers only the copying of the device's texts, so the slow measurement further
        // down does not hold up setOpenGLDevice.
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (device) {
            profile.shaderModel = shaderModelOf(device->extensions);
            profile.glVendor = device->vendor;
            profile.glRenderer = device->renderer;
        }
    }
    // Shifting by 20 bits divides by 1,048,576, so 1,073,741,824 bytes become 1024 MiB.
    profile.videoMemory = static_cast<int>(win::GetTotalLocalVideoMemory() >> 20);
    profile.cpuSpeed = measureCpuSpeed();
    profile.cpuCount = countProcessors();
    profile.cpu = registryText(std::string(processorKey) + "0\\ProcessorNameString");
    win::MEMORYSTATUS memory;
    win::GlobalMemoryStatus(&memory);
    profile.ram = static_cast<int>(memory.dwTotalPhys / 1048576);
    profile.resolution = std::to_string(win::machineScreenMetric(win::MACHINE_SCREEN_WIDTH)) + "x" +
                         std::to_string(win::machineScreenMetric(win::MACHINE_SCREEN_HEIGHT));
    return profile;
}

int MachineProfile::osPlatformId() {
    win::OSVERSIONINFOA info;
    // By Windows convention the caller fills in the record's size before asking for the version.
    info.dwOSVersionInfoSize = sizeof info;
    win::machineKernelVersion(&info);
    return static_cast<int>(info.dwPlatformId);
}

std::string MachineProfile::osVersion() {
    win::OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    win::machineKernelVersion(&info);
    std::ostringstream text;
    text << info.dwOSVersionInfoSize << '.' << info.dwMajorVersion << '.' << info.dwMinorVersion << '.'
         << info.dwBuildNumber;
    return text.str();
}

std::string MachineProfile::systemProductName() {
    return registryText("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\BIOS\\SystemProductName");
}

std::string MachineProfile::graphicsCard() {
    win::DISPLAY_DEVICEA display;
    if (!win::EnumDisplayDevices(nullptr, 0, &display, 0))
        return std::string();
    std::string version;
    if (!win::GetDisplayDriverVersion(display, version))
        version = "?";
    return display.DeviceString + " drv=" + version;
}

}  // namespace VNT
