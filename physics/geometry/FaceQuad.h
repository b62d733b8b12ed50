// Four corners q0..q3 of a rectangular face, in loop order. The joints use
// these operations to find where two faces meet.
#pragma once

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

namespace VNT {

class FaceQuad {
public:
    FaceQuad() = default;
    FaceQuad(const V3D::Vector3& q0, const V3D::Vector3& q1, const V3D::Vector3& q2, const V3D::Vector3& q3)
        : corner{q0, q1, q2, q3} {}

    V3D::Vector3& operator[](int i) { return corner[i]; }
    const V3D::Vector3& operator[](int i) const { return corner[i]; }

    // The corners moved out of or into the frame.
    FaceQuad toWorld(const V3D::CoordinateFrame& frame) const;
    FaceQuad toObject(const V3D::CoordinateFrame& frame) const;
    // The unit vector from q0 to q3 when which is true, else from q0 to q1.
    V3D::Vector3 getEdgeDirection(bool which) const;
    // The least and the greatest (qi - origin) . axis; an empty projection
    // would be (1e10, -1e10).
    void project(const V3D::Vector3& origin, const V3D::Vector3& axis, float& min, float& max) const;
    // Every coordinate to the nearest multiple of grid (halves to even).
    FaceQuad snapToGrid(float grid) const;
    // (p - qk) . (next - qk) >= -tolerance along all four edges.
    bool containsPoint(const V3D::Vector3& p, float tolerance) const;

    // Along both of a's edge directions, projected from a's q0, the two
    // projections overlap by at least tolerance.
    static bool quadsOverlap(const FaceQuad& a, const FaceQuad& b, float tolerance);
    // The rectangle in a's plane spanned along a's edge directions by the
    // overlap of the projections of a and b, in a's loop order.
    static FaceQuad intersect(const FaceQuad& a, const FaceQuad& b);
    // Every corner of a lies closer than tolerance to some corner of b.
    static bool cornersMatch(const FaceQuad& a, const FaceQuad& b, float tolerance);
    // Both ways round, the intersection of one quad with the other lies
    // within tolerance of the other's plane.
    static bool quadsCoplanar(const FaceQuad& a, const FaceQuad& b, float tolerance);

private:
    V3D::Vector3 corner[4];
};

}  // namespace VNT
