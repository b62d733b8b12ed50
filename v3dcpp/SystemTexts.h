// The text and time formulas of the system information, apart from the
// platform queries that feed them.
#pragma once

#include "platform/win/Clock.h"
#include "platform/win/SystemInfo.h"

#include <cstdint>
#include <string>

namespace V3D {
namespace _internal {

// "%d x %d-bit %s processor": processor count, the address width
// floor(log2(highest application address)) + 2, and the architecture name.
std::string architectureText(std::uint32_t processors, std::uint64_t highestAddress, std::uint16_t architecture);

// "Windows %d.%d build %d Platform %d %s", or "Windows" when the version
// query failed.
std::string operatingSystemText(bool queried, const win::OSVERSIONINFOA& version);

// Seconds since 1970 counted in local time.
double localTimeAtStart(const win::WallClockTime& clock);

}  // namespace _internal
}  // namespace V3D
