/*
 * Converts a float vector to 16-bit integers, component by component.
 */
#include "V3D/Vector2int16.h"

#include "Int16Rounding.h"
#include "V3D/Vector2.h"

namespace V3D {

Vector2int16::Vector2int16(const Vector2& v) : x(roundToInt16(v.x)), y(roundToInt16(v.y)) {}

}  // namespace V3D
