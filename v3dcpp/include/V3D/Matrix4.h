// 4x4 float matrix stored row by row, acting on column vectors: projection
// matrices and frames in homogeneous form.
#pragma once

#include "V3D/Vector4.h"

namespace V3D {

class CoordinateFrame;

class Matrix4 {
public:
    // elt[r][c] is the c-th value of row r.
    float elt[4][4];

    // The identity.
    Matrix4();
    Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
            float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    // Rows (R row i, t_i) for i = 0..2, then (0, 0, 0, 1).
    explicit Matrix4(const CoordinateFrame& cframe);

    float* operator[](int r) { return elt[r]; }
    const float* operator[](int r) const { return elt[r]; }

    // Sets all sixteen entries to 0.
    void clear();

    Vector4 getRow(int r) const { return Vector4(elt[r][0], elt[r][1], elt[r][2], elt[r][3]); }

    // Projection of the box l..r, b..t, -n..-f (camera looking along -z)
    // onto the cube -1..1.
    static Matrix4 orthogonalProjection(float l, float r, float b, float t, float n, float f);
    // Perspective projection of the frustum whose near rectangle is l..r,
    // b..t at distance n; a far distance f of +inf gives the limit matrix.
    static Matrix4 perspectiveProjection(float l, float r, float b, float t, float n, float f);

    // Exact comparison of the sixteen entries.
    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }
};

}  // namespace V3D
