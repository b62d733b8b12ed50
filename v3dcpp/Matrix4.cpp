/*
 * Builds 4x4 matrices from single elements, from a coordinate frame or as projections, and
 * compares them exactly. Elements are stored row first for column vectors, so a translation sits
 * in the last column.
 */
#include "V3D/Matrix4.h"

#include "V3D/CoordinateFrame.h"

#include <limits>

namespace V3D {

Matrix4::Matrix4()
    : Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f) {}

Matrix4::Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                 float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : elt{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

Matrix4::Matrix4(const CoordinateFrame& cframe) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            elt[r][c] = cframe.rotation.elt[r][c];
        elt[r][3] = cframe.translation[r];
    }
    // This bottom row keeps w unchanged, so points are translated and directions with w = 0 are
    // not.
    elt[3][0] = 0.0f;
    elt[3][1] = 0.0f;
    elt[3][2] = 0.0f;
    elt[3][3] = 1.0f;
}

void Matrix4::clear() {
    for (auto& row : elt)
        for (float& v : row)
            v = 0.0f;
}

// Maps the box to -1..1 on each axis, with the view along -Z, so z = -n becomes -1 and z = -f
// becomes 1. Each pair of bounds must differ.
Matrix4 Matrix4::orthogonalProjection(float l, float r, float b, float t, float n, float f) {
    return Matrix4(2.0f / (r - l), 0.0f, 0.0f, -(r + l) / (r - l), 0.0f, 2.0f / (t - b), 0.0f, -(t + b) / (t - b), 0.0f,
                   0.0f, -2.0f / (f - n), -(f + n) / (f - n), 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::perspectiveProjection(float l, float r, float b, float t, float n, float f) {
    float A;
    float B;
    if (f == std::numeric_limits<float>::infinity()) {
        // The limit as f grows without bound; the general terms would be
        // inf / inf.
        A = -1.0f;
        // With n = 1, z = -1 gives depth -1 and z = -1000 gives 998 / 1000 = 0.998, approaching 1.
        B = -2.0f * n;
    } else {
        A = -(f + n) / (f - n);
        B = -2.0f * f * n / (f - n);
    }
    // The last row sets w to -z, so the later division by w shrinks distant things.
    return Matrix4(2.0f * n / (r - l), 0.0f, (r + l) / (r - l), 0.0f, 0.0f, 2.0f * n / (t - b), (t + b) / (t - b), 0.0f,
                   0.0f, 0.0f, A, B, 0.0f, 0.0f, -1.0f, 0.0f);
}

bool Matrix4::operator==(const Matrix4& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (elt[r][c] != o.elt[r][c])
                return false;
    return true;
}

}  // namespace V3D
