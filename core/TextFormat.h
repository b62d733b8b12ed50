// Short texts of sizes and durations for status displays.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

// "%dB", "%dKB", "%dMB" or "%dGB", in units of powers of 1000, truncated.
std::string formatMemorySize(std::uint32_t bytes);
// The same for counts beyond 32 bits (video memory): "%lldGB" and so on.
std::string formatMemorySize64(std::uint64_t bytes);

// "0s" for 0; "%.3gms" below a tenth of a second; "%.3gs" otherwise
// (negative spans too).
std::string formatTimeSpan(double seconds);

}  // namespace VNT
