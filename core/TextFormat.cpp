/*
 * Picks a unit by size and prints the number with its suffix into a local buffer.
 */
#include "core/TextFormat.h"

#include <cstdio>

namespace VNT {

// Integer division drops the remainder: 999 gives "999B" and 1999 gives "1KB".
std::string formatMemorySize(std::uint32_t n) {
    char text[32];
    if (n < 1000u)
        std::snprintf(text, sizeof text, "%dB", int(n));
    else if (n < 1000000u)
        std::snprintf(text, sizeof text, "%dKB", int(n / 1000u));
    else if (n < 1000000000u)
        std::snprintf(text, sizeof text, "%dMB", int(n / 1000000u));
    else
        std::snprintf(text, sizeof text, "%dGB", int(n / 1000000000u));
    return text;
}

std::string formatMemorySize64(std::uint64_t n) {
    static const struct {
        std::uint64_t below, unit;
        const char* suffix;
    } units[] = {{1000u, 1u, "B"}, {1000000u, 1000u, "KB"}, {1000000000u, 1000000u, "MB"}};
    char text[32];
    // The rows must stay in rising order, since the first limit above n decides; what passes them
    // all is printed in GB.
    for (const auto& u : units)
        if (n < u.below) {
            std::snprintf(text, sizeof text, "%llu%s", static_cast<unsigned long long>(n / u.unit), u.suffix);
            return text;
        }
    std::snprintf(text, sizeof text, "%lluGB", static_cast<unsigned long long>(n / 1000000000u));
    return text;
}

std::string formatTimeSpan(double t) {
    char text[64];
    if (t == 0)
        return "0s";
    // 0.05 gives "50ms" and 0.1 gives "0.1s"; a negative span such as -0.05 stays in seconds.
    if (t > 0 && t < 0.1)
        std::snprintf(text, sizeof text, "%.3gms", t * 1000);
    else
        std::snprintf(text, sizeof text, "%.3gs", t);
    return text;
}

}  // namespace VNT
