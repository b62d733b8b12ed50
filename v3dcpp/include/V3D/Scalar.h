// Scalar tolerance tests shared by every value type of the library.
// Tolerance work is done in double precision.
#pragma once

#include <cmath>
#include <limits>

namespace V3D {

inline double abs(double a) { return std::fabs(a); }

// Tolerance scaled by the magnitude of a; never 0 and never infinite.
inline double eps(double a) {
    const double scale = std::fabs(a) + 1.0;
    if (scale == std::numeric_limits<double>::infinity())
        return 0.00001;
    return scale * 0.00001;
}

// The tolerance comes from the first argument only, so the relation is not
// symmetric. Any NaN argument gives false.
inline bool fuzzyEq(double a, double b) { return a == b || std::fabs(a - b) <= eps(a); }

inline bool isFinite(double a) {
    return a > -std::numeric_limits<double>::infinity() && a < std::numeric_limits<double>::infinity();
}

}  // namespace V3D
