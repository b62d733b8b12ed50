/*
 * Scales a 2D vector to unit length and supplies shared zero and infinite vectors.
 */
#include "V3D/Vector2.h"

namespace V3D {

float Vector2::unitize(float tolerance) {
    const float len = length();
    if (len > tolerance) {
        const float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        return len;
    }
    // Too short or NaN: x and y stay unchanged and 0 reports it.
    return 0.0f;
}

const Vector2& Vector2::zero() {
    static const Vector2 v(0.0f, 0.0f);
    return v;
}

const Vector2& Vector2::inf() {
    static const Vector2 v(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    return v;
}

}  // namespace V3D
