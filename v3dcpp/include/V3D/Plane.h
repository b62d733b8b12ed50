// The points p with normal . p == distance; the positive half space lies on
// the normal's side.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class Plane {
public:
    // Unit length.
    Vector3 normal;
    float distance;

    // The plane y = 0 with normal (0, 1, 0).
    Plane() : normal(0.0f, 1.0f, 0.0f), distance(0.0f) {}
    // Through point with the normal scaled to unit length (a zero normal
    // gives non-finite values).
    Plane(const Vector3& normal, const Vector3& point);
    // Through three points that run counter-clockwise seen from the side the
    // normal points to.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);
    virtual ~Plane() {}

    // The plane A x + B y + C z + D = 0.
    static Plane fromEquation(float A, float B, float C, float D);
    // The coefficients (A, B, C) = normal and D = -distance.
    void getEquation(Vector3& n, float& d) const;

    // normal . p >= distance, with p's components first clamped to the
    // finite float range so that infinite points work; NaN gives false.
    bool halfSpaceContains(const Vector3& p) const;
};

}  // namespace V3D
