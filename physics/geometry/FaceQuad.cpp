/*
 * Moves four-cornered faces between frames and compares them. Overlap and intersection work on
 * projections along a quad's two edge directions, from corner 0 toward corners 1 and 3, so the
 * corners have to run in a loop round a rectangle. The coplanarity test trims each quad with
 * intersect before measuring it against the other's plane.
 */
#include "physics/geometry/FaceQuad.h"

#include "V3D/Math.h"
#include "V3D/Plane.h"

#include <cmath>

namespace VNT {

FaceQuad FaceQuad::toWorld(const V3D::CoordinateFrame& frame) const {
    FaceQuad out;
    for (int i = 0; i < 4; ++i)
        out.corner[i] = frame.pointToWorldSpace(corner[i]);
    return out;
}

FaceQuad FaceQuad::toObject(const V3D::CoordinateFrame& frame) const {
    FaceQuad out;
    for (int i = 0; i < 4; ++i)
        out.corner[i] = frame.pointToObjectSpace(corner[i]);
    return out;
}

V3D::Vector3 FaceQuad::getEdgeDirection(bool which) const {
    return ((which ? corner[3] : corner[1]) - corner[0]).direction();
}

void FaceQuad::project(const V3D::Vector3& origin, const V3D::Vector3& axis, float& min, float& max) const {
    min = 1e10f;
    max = -1e10f;
    for (int i = 0; i < 4; ++i) {
        const float d = (corner[i] - origin).dot(axis);
        if (d < min)
            min = d;
        // Not an else: the first corner has to set both bounds.
        if (d > max)
            max = d;
    }
}

FaceQuad FaceQuad::snapToGrid(float grid) const {
    FaceQuad out;
    for (int i = 0; i < 4; ++i)
        out.corner[i] = Math::toGrid(corner[i], grid);
    return out;
}

bool FaceQuad::containsPoint(const V3D::Vector3& p, float tolerance) const {
    for (int k = 0; k < 4; ++k) {
        const V3D::Vector3& q = corner[k];
        const V3D::Vector3& next = corner[(k + 1) % 4];
        // The product is not divided by the edge's length, so the slack depends on it: tolerance
        // 0.4 on an edge of length 4 lets p lie 0.1 outside. Height above the quad's plane has no
        // effect.
        if ((p - q).dot(next - q) < -tolerance)
            return false;
    }
    return true;
}

bool FaceQuad::quadsOverlap(const FaceQuad& a, const FaceQuad& b, float tolerance) {
    // Only a's edge directions are tried, which settles the matter when b's edges run parallel to
    // them. Distance between the planes is not looked at.
    for (bool which : {false, true}) {
        const V3D::Vector3 axis = a.getEdgeDirection(which);
        float aMin, aMax, bMin, bMax;
        a.project(a.corner[0], axis, aMin, aMax);
        b.project(a.corner[0], axis, bMin, bMax);
        // A shared strip thinner than tolerance does not count: with 0.1, spans 0 to 4 and 3.95 to
        // 8 are apart, since 4.05 > 4.
        if (bMax - tolerance < aMin || bMin + tolerance > aMax)
            return false;
    }
    return true;
}

FaceQuad FaceQuad::intersect(const FaceQuad& a, const FaceQuad& b) {
    const V3D::Vector3& origin = a.corner[0];
    const V3D::Vector3 u = a.getEdgeDirection(false);
    const V3D::Vector3 v = a.getEdgeDirection(true);
    float lo[2], hi[2];
    const V3D::Vector3 axes[2] = {u, v};
    for (int k = 0; k < 2; ++k) {
        float aMin, aMax, bMin, bMax;
        a.project(origin, axes[k], aMin, aMax);
        b.project(origin, axes[k], bMin, bMax);
        // Spans 0 to 4 and 3 to 7 give 3 to 4. Spans that do not meet leave lo above hi, and no
        // check is made for it.
        lo[k] = aMin > bMin ? aMin : bMin;
        hi[k] = aMax < bMax ? aMax : bMax;
    }
    return FaceQuad(origin + u * lo[0] + v * lo[1], origin + u * hi[0] + v * lo[1], origin + u * hi[0] + v * hi[1],
                    origin + u * lo[0] + v * hi[1]);
}

// The corners may come in any order. The comparison is strict, so with tolerance 0 a quad does not
// match even itself.
bool FaceQuad::cornersMatch(const FaceQuad& a, const FaceQuad& b, float tolerance) {
    for (int i = 0; i < 4; ++i) {
        bool matched = false;
        for (int j = 0; j < 4 && !matched; ++j)
            matched = (a.corner[i] - b.corner[j]).length() < tolerance;
        if (!matched)
            return false;
    }
    return true;
}

namespace {

// The other quad, cut to first, lies within tolerance of first's plane.
bool liesOnPlaneOf(const FaceQuad& first, const FaceQuad& other, float tolerance) {
    const V3D::Plane plane(first[0], first[1], first[3]);
    // The cut lies in other's plane but covers only first's extent, so a large quad is not judged
    // by corners far beyond the shared region.
    const FaceQuad cut = FaceQuad::intersect(other, first);
    for (int i = 0; i < 4; ++i)
        if (std::fabs(plane.normal.dot(cut[i]) - plane.distance) > tolerance)
            return false;
    return true;
}

}  // namespace

bool FaceQuad::quadsCoplanar(const FaceQuad& a, const FaceQuad& b, float tolerance) {
    // Both directions are needed, as each call measures against one quad's plane only.
    return liesOnPlaneOf(a, b, tolerance) && liesOnPlaneOf(b, a, tolerance);
}

}  // namespace VNT
