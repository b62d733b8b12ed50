/*
 * Converts a 3D float vector to 16-bit integers, component by component.
 */
#include "V3D/Vector3int16.h"

#include "Int16Rounding.h"
#include "V3D/Vector3.h"

namespace V3D {

Vector3int16::Vector3int16(const Vector3& v) : x(roundToInt16(v.x)), y(roundToInt16(v.y)), z(roundToInt16(v.z)) {}

}  // namespace V3D
