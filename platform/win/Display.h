// Display adapters, the primary screen and physical memory, in the shape of
// the Win32 queries that describe a machine (EnumDisplayDevices,
// GlobalMemoryStatus) and of the driver and video-memory facts that
// SetupAPI, the registry's driver keys and DirectDraw give. The screen's
// size is a fact of the machine here (machineScreenMetric); the window
// layer's GetSystemMetrics answers the user interface's own screen.
//
// Where the facts come from here:
//   display adapters   /sys/class/drm/card<n>: the kernel driver's name and
//                      the PCI vendor and device ids
//   driver version     /sys/module/<driver>/version, else the kernel release
//                      (drivers built into the kernel carry its version)
//   primary screen     the first mode of the first connected connector of
//                      the first adapter (/sys/class/drm/card<n>-*/modes)
//   video memory       mem_info_vram_total of the first adapter that has one
//   physical memory    MemTotal of /proc/meminfo
#pragma once

#include <cstdint>
#include <string>

namespace win {

constexpr int MACHINE_SCREEN_WIDTH = 0;
constexpr int MACHINE_SCREEN_HEIGHT = 1;

// Width (MACHINE_SCREEN_WIDTH) or height (MACHINE_SCREEN_HEIGHT) of the
// machine's primary screen in pixels; 0 when no screen is known or for
// another index.
int machineScreenMetric(int index);

struct DISPLAY_DEVICEA {
    std::string DeviceName;    // "card0"
    std::string DeviceString;  // the adapter's description: driver and PCI ids, "i915 8086:5917"
};

// The display adapter at the index (0, 1, ...), in the order of their
// numbers; false past the last one. Only the adapters themselves are
// listed (device must be null).
bool EnumDisplayDevices(const char* device, std::uint32_t index, DISPLAY_DEVICEA* displayDevice, std::uint32_t flags);

// The version text of the adapter's driver; false when none is known.
bool GetDisplayDriverVersion(const DISPLAY_DEVICEA& displayDevice, std::string& version);

// The total local video memory of the display adapters in bytes; 0 when the
// system tells none.
std::uint64_t GetTotalLocalVideoMemory();

struct MEMORYSTATUS {
    std::uint64_t dwTotalPhys = 0;  // bytes of physical memory
};

void GlobalMemoryStatus(MEMORYSTATUS* status);

// Where the facts are read; tests point these at folders of their own.
struct DisplaySources {
    std::string drmFolder = "/sys/class/drm";
    std::string moduleFolder = "/sys/module";
    std::string meminfo = "/proc/meminfo";
};
void setDisplaySources(const DisplaySources& sources);

}  // namespace win
