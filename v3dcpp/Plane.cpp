/*
 * Keeps a plane as a normal and the dot product that its points share with it, so a half-space
 * test costs one dot product. The equation form carries that offset with its sign reversed.
 */
#include "V3D/Plane.h"

#include <limits>

namespace V3D {

namespace {

float clampToFinite(float v) {
    const float big = std::numeric_limits<float>::max();
    if (v > big)
        return big;
    if (v < -big)
        return -big;
    return v;
}

}  // namespace

Plane::Plane(const Vector3& n, const Vector3& point) {
    normal = n / n.length();
    distance = normal.dot(point);
}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c) {
    normal = (b - a).cross(c - a).direction();
    distance = normal.dot(a);
}

Plane Plane::fromEquation(float A, float B, float C, float D) {
    const Vector3 n(A, B, C);
    const float len = n.length();
    Plane p;
    p.normal = n / len;
    // The equation 2z - 6 = 0 gives the normal (0, 0, 1) and the distance 3.
    p.distance = -D / len;
    return p;
}

void Plane::getEquation(Vector3& n, float& d) const {
    n = normal;
    d = -distance;
}

bool Plane::halfSpaceContains(const Vector3& p) const {
    // Infinity times a zero normal component would be NaN; the largest float times zero is 0.
    const Vector3 q(clampToFinite(p.x), clampToFinite(p.y), clampToFinite(p.z));
    return normal.dot(q) >= distance;
}

}  // namespace V3D
