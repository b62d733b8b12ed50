/*
 * Answers questions about the machine's graphics and memory by reading small text files and links
 * under configurable folders. Each query first takes a snapshot of the sources, and the display
 * queries that search then walk the adapters in number order. A missing file reads as an empty
 * line, which makes a query try the next candidate, fall back or report nothing known. The driver
 * query builds its path from the name that the enumeration stored.
 */
#include "platform/win/Display.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace win {

namespace {

std::mutex sourcesMutex;
DisplaySources currentSources;

// Returns a copy, so the files are read without holding the mutex and a concurrent
// setDisplaySources cannot change strings in use.
DisplaySources sources() {
    std::lock_guard<std::mutex> lock(sourcesMutex);
    return currentSources;
}

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The adapters "card<n>" of the folder, by number.
std::vector<std::string> adapters(const std::string& drmFolder) {
    std::vector<std::pair<long, std::string>> found;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop ends and
    // the list stays empty.
    for (std::filesystem::directory_iterator it(drmFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= 4 || name.compare(0, 4, "card") != 0)
            continue;
        // Connectors share the folder with adapters: "card0-DP-1" passes the prefix test, but its
        // "0-DP-1" is not all digits, so only names like "card0" remain.
        const std::string digits = name.substr(4);
        if (digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // With the number first in the pair, card2 sorts before card10; sorting by name would
        // reverse them.
        found.emplace_back(std::strtol(digits.c_str(), nullptr, 10), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found)
        names.push_back(f.second);
    return names;
}

// "0x8086" as "8086".
std::string pciId(const std::string& path) {
    std::string id = firstLine(path);
    if (id.compare(0, 2, "0x") == 0)
        id = id.substr(2);
    return id;
}

std::string driverOf(const std::string& adapterFolder) {
    std::error_code error;
    // The driver entry is a link whose last component is the name: a target ending in
    // "drivers/i915" gives "i915". Without a link the answer is empty.
    const std::filesystem::path target = std::filesystem::read_symlink(adapterFolder + "/device/driver", error);
    return error ? std::string() : target.filename().string();
}

}  // namespace

void setDisplaySources(const DisplaySources& value) {
    std::lock_guard<std::mutex> lock(sourcesMutex);
    currentSources = value;
}

int machineScreenMetric(int index) {
    if (index != MACHINE_SCREEN_WIDTH && index != MACHINE_SCREEN_HEIGHT)
        return 0;
    const std::string drm = sources().drmFolder;
    // An adapter with no connected, readable screen passes the search on to the next one.
    for (const std::string& adapter : adapters(drm)) {
        std::vector<std::string> connectors;
        std::error_code error;
        for (std::filesystem::directory_iterator it(drm, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Including the dash keeps card1 from claiming the connectors of card10: "card10"
            // differs from "card1-" in the sixth character.
            if (name.compare(0, adapter.size() + 1, adapter + "-") == 0)
                connectors.push_back(name);
        }
        std::sort(connectors.begin(), connectors.end());
        for (const std::string& connector : connectors) {
            if (firstLine(drm + "/" + connector + "/status") != "connected")
                continue;
            const std::string mode = firstLine(drm + "/" + connector + "/modes");
            int width = 0, height = 0;
            char x = 0;
            std::istringstream in(mode);
            // "1920x1080" reads as 1920, 'x' and 1080. An empty or malformed mode fails here and
            // the next connector is tried.
            if (in >> width >> x >> height && x == 'x')
                return index == MACHINE_SCREEN_WIDTH ? width : height;
        }
    }
    return 0;
}

bool EnumDisplayDevices(const char* device, std::uint32_t index, DISPLAY_DEVICEA* displayDevice, std::uint32_t) {
    if (device || !displayDevice)
        return false;
    const std::string drm = sources().drmFolder;
    const std::vector<std::string> list = adapters(drm);
    if (index >= list.size())
        return false;
    const std::string folder = drm + "/" + list[index];
    std::string description = driverOf(folder);
    const std::string vendor = pciId(folder + "/device/vendor");
    const std::string model = pciId(folder + "/device/device");
    // The ids are added only as a pair: driver "i915" with 8086 and 5917 gives "i915 8086:5917",
    // and without a driver there is no leading space.
    if (!vendor.empty() && !model.empty())
        description += (description.empty() ? "" : " ") + vendor + ":" + model;
    displayDevice->DeviceName = list[index];
    displayDevice->DeviceString = description.empty() ? list[index] : description;
    return true;
}

bool GetDisplayDriverVersion(const DISPLAY_DEVICEA& displayDevice, std::string& version) {
    const DisplaySources s = sources();
    const std::string driver = driverOf(s.drmFolder + "/" + displayDevice.DeviceName);
    if (driver.empty())
        return false;
    std::string text = firstLine(s.moduleFolder + "/" + driver + "/version");
    if (text.empty()) {
        struct utsname names;
        if (uname(&names) != 0)
            return false;
        text = names.release;
    }
    version = text;
    return true;
}

std::uint64_t GetTotalLocalVideoMemory() {
    const std::string drm = sources().drmFolder;
    for (const std::string& adapter : adapters(drm)) {
        // A driver that does not offer this file yields an empty line, so the next adapter is
        // asked.
        const std::string bytes = firstLine(drm + "/" + adapter + "/device/mem_info_vram_total");
        if (!bytes.empty())
            return std::strtoull(bytes.c_str(), nullptr, 10);
    }
    return 0;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    status->dwTotalPhys = 0;
    std::ifstream in(sources().meminfo);
    std::string field;
    while (in >> field) {
        // Each pass reads the first word of a line and skips the rest. A value of 16384 kB becomes
        // 16384 * 1024 = 16777216 bytes.
        if (field == "MemTotal:") {
            std::uint64_t kilobytes = 0;
            in >> kilobytes;
            status->dwTotalPhys = kilobytes * 1024;
            return;
        }
        in.ignore(4096, '\n');
    }
    // Reached when the file cannot be opened or has no such field. sysconf gives -1 for an unknown
    // value, which must not reach the unsigned product below.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        status->dwTotalPhys = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace win
