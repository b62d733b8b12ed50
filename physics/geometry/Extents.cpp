/*
 * Answers corner, face and overlap questions for an axis-aligned box and tests a box against a
 * view frustum. Faces 0 to 2 are the high sides of x, y, z, and 3 to 5 the low sides. Face corners
 * and the frustum test both build on the bit numbering of getCorner.
 */
#include "physics/geometry/Extents.h"

#include <limits>

namespace VNT {

Extents::Extents()
    : low_(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
           std::numeric_limits<float>::infinity()),
      high_(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity()) {}

V3D::Vector3 Extents::getCorner(int i) const {
    return V3D::Vector3((i & 4) ? high_.x : low_.x, (i & 2) ? high_.y : low_.y, (i & 1) ? high_.z : low_.z);
}

FaceQuad Extents::getFaceCorners(NormalId face) const {
    // Each row goes round its face counter-clockwise as seen from outside the box.
    static const int corners[6][4] = {
        {4, 6, 7, 5},  // +x
        {2, 3, 7, 6},  // +y
        {1, 5, 7, 3},  // +z
        {0, 1, 3, 2},  // -x
        {0, 4, 5, 1},  // -y
        {0, 2, 6, 4},  // -z
    };
    // A value outside 0..5 has no face: answer the first one's.
    const int* c = corners[face >= 0 && face < 6 ? face : 0];
    return FaceQuad(getCorner(c[0]), getCorner(c[1]), getCorner(c[2]), getCorner(c[3]));
}

// A value outside 0..5 answers the box's own centre.
V3D::Vector3 Extents::getFaceCenter(NormalId face) const {
    V3D::Vector3 c = center();
    if (face >= 0 && face < 3)
        c[face] = high_[face];
    else if (face >= 3 && face < 6)
        c[face - 3] = low_[face - 3];
    return c;
}

bool Extents::intersectsWithMargin(const Extents& other, float margin) const {
    for (int a = 0; a < 3; ++a) {
        // With margin 1, a high side at 5 still meets a low side at 6, since 6 < 6 fails.
        if (high_[a] + margin < other.low_[a] || low_[a] - margin > other.high_[a])
            return false;
    }
    return true;
}

bool Math::boxInFrustum(const Extents& box, const V3D::GCamera::Frustum& frustum) {
    const V3D::Vector3& low = box.low();
    const V3D::Vector3& high = box.high();
    // Negated so that NaN coordinates are refused along with inverted boxes.
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z))
        return false;
    for (int c = 0; c < 8; ++c) {
        const V3D::Vector3 corner = box.getCorner(c);
        for (int f = 0; f < frustum.faceArray.size(); ++f)
            if (!frustum.faceArray[f].plane.halfSpaceContains(corner))
                return false;
    }
    return true;
}

}  // namespace VNT
