/*
 * Implements the parts of a 3D float vector that go beyond plain arithmetic: clamping, rounding, a
 * perpendicular basis, hashing, random directions and shared constants. Of the methods here,
 * tangentBasis alone can change the vector it is called on.
 */
#include "V3D/Vector3.h"

#include "platform/win/CRuntime.h"
#include "V3D/Scalar.h"

#include <cstring>

namespace V3D {

namespace {

float clampComponent(float v, float low, float high) {
    if (v <= low)
        return low;
    if (v >= high)
        return high;
    return v;
}

std::uint32_t floatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float randomSigned() { return static_cast<float>(win::crt_rand()) * (2.0f / 32767.0f) - 1.0f; }

}  // namespace

bool Vector3::isFinite() const { return V3D::isFinite(x) && V3D::isFinite(y) && V3D::isFinite(z); }

Vector3 Vector3::clamp(const Vector3& low, const Vector3& high) const {
    return Vector3(clampComponent(x, low.x, high.x), clampComponent(y, low.y, high.y),
                   clampComponent(z, low.z, high.z));
}

Vector3 Vector3::round() const {
    // nearbyint rounds ties to even under the default rounding mode.
    return Vector3(std::nearbyint(x), std::nearbyint(y), std::nearbyint(z));
}

// Unless told the vector is already unit, scales the vector itself in place; t1 and t2 then
// complete an orthonormal basis with it.
void Vector3::tangentBasis(bool alreadyUnit, Vector3& t1, Vector3& t2) {
    if (!alreadyUnit)
        unitize(0.000001f);
    // Swapping two components and negating one cancels the dot product: (x, y, z) . (-y, x, 0) =
    // 0. Choosing by the largest component keeps t1 away from zero: (0, 0, 1) takes the second
    // branch and gives (0, 1, 0).
    if (std::fabs(x) >= std::fabs(y) && std::fabs(x) >= std::fabs(z))
        t1 = Vector3(-y, x, 0.0f);
    else
        t1 = Vector3(0.0f, z, -y);
    t1.unitize(0.000001f);
    t2 = cross(t1);
}

// Unsigned arithmetic wraps on overflow, so large bit patterns are well defined here.
std::uint32_t Vector3::hashCode() const { return floatBits(x) + 37u * floatBits(y) + 101u * floatBits(z); }

Vector3 Vector3::random() {
    // Rejection sampling inside the unit ball; the draws fill z, y, x in turn.
    Vector3 v;
    // Points outside the ball are redrawn, since normalizing points of the whole cube would favor
    // its corners.
    do {
        v.z = randomSigned();
        v.y = randomSigned();
        v.x = randomSigned();
    } while (v.squaredLength() >= 1.0f);
    const float len = v.length();
    if (len > 0.000001f)
        return v / len;
    return v;
}

const Vector3& Vector3::zero() {
    static const Vector3 v(0.0f, 0.0f, 0.0f);
    return v;
}

const Vector3& Vector3::unitX() {
    static const Vector3 v(1.0f, 0.0f, 0.0f);
    return v;
}

const Vector3& Vector3::unitY() {
    static const Vector3 v(0.0f, 1.0f, 0.0f);
    return v;
}

const Vector3& Vector3::inf() {
    static const Vector3 v(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity());
    return v;
}

}  // namespace V3D
