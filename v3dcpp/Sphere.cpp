/*
 * Formats a sphere as text such as "Sphere(<1, 2, 3>, 0.5)", with six significant digits for each
 * number.
 */
#include "V3D/Sphere.h"

#include <cstdio>

namespace V3D {

std::string Sphere::toString() const {
    char text[160];
    std::snprintf(text, sizeof text, "Sphere(<%g, %g, %g>, %g)", static_cast<double>(center.x),
                  static_cast<double>(center.y), static_cast<double>(center.z), static_cast<double>(radius));
    return text;
}

}  // namespace V3D
