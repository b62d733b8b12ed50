// Rounding of float components to 16-bit integers, shared by the integer
// vector types.
#pragma once

#include <cmath>
#include <cstdint>

namespace V3D {

// floor(v + 0.5), taken in double so that the sum is exact. A value outside
// the 16-bit range would have no defined conversion: it saturates, and NaN
// becomes 0.
inline std::int16_t roundToInt16(float v) {
    const double r = std::floor(static_cast<double>(v) + 0.5);
    if (std::isnan(r))
        return 0;
    if (r < -32768.0)
        return -32768;
    if (r > 32767.0)
        return 32767;
    return static_cast<std::int16_t>(r);
}

}  // namespace V3D
