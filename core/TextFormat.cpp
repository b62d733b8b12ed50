#include "core/TextFormat.h"

#include <cstdio>

namespace VNT {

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

std::string formatTimeSpan(double t) {
    char text[64];
    if (t == 0)
        return "0s";
    if (t > 0 && t < 0.1)
        std::snprintf(text, sizeof text, "%.3gms", t * 1000);
    else
        std::snprintf(text, sizeof text, "%.3gs", t);
    return text;
}

}  // namespace VNT
