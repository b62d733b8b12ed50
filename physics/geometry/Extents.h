// An axis-aligned box given by its low and high corners. The empty extents
// have low (+inf, +inf, +inf) and high (-inf, -inf, -inf).
#pragma once

#include "physics/geometry/FaceQuad.h"
#include "V3D/GCamera.h"
#include "V3D/NormalId.h"
#include "V3D/Vector3.h"

namespace VNT {

class Extents {
public:
    Extents();
    Extents(const V3D::Vector3& low, const V3D::Vector3& high) : low_(low), high_(high) {}

    const V3D::Vector3& low() const { return low_; }
    const V3D::Vector3& high() const { return high_; }
    V3D::Vector3 center() const { return (low_ + high_) * 0.5f; }

    // Corner i: the high side of x, y, z where bit 4, 2, 1 of i is set.
    V3D::Vector3 getCorner(int i) const;
    // The four corners of a face, in the loop order the face joints expect.
    FaceQuad getFaceCorners(NormalId face) const;
    // The centre with the face's axis coordinate on the face's side.
    V3D::Vector3 getFaceCenter(NormalId face) const;
    // This box grown by margin on every side overlaps other; touching counts.
    bool intersectsWithMargin(const Extents& other, float margin) const;

    bool operator==(const Extents& other) const { return low_ == other.low_ && high_ == other.high_; }
    bool operator!=(const Extents& other) const { return !(*this == other); }

private:
    V3D::Vector3 low_;
    V3D::Vector3 high_;
};

namespace Math {

// True when all eight corners of the box lie inside every plane of the
// frustum (on a plane counts as inside). The empty extents are never inside.
bool boxInFrustum(const Extents& box, const V3D::GCamera::Frustum& frustum);

}  // namespace Math
}  // namespace VNT
