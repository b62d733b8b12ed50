/*
 * Converts between quaternions and rotation matrices and blends two rotations. Since q and -q are
 * the same rotation, both matrix conversions may return either sign, and slerp flips its end to
 * take the shorter way before it blends or hands over to nlerp.
 */
#include "V3D/Quat.h"

#include "V3D/Scalar.h"

#include <cmath>

namespace V3D {

Quat::Quat(const Matrix3& m) {
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // Each branch takes a root for a component that is well away from zero and divides the rest by
    // four times it. Without the choice, a half turn, where w is 0, would divide by zero.
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        w = r * 0.5f;
        const float s = 0.5f / r;
        x = s * (m[2][1] - m[1][2]);
        y = s * (m[0][2] - m[2][0]);
        z = s * (m[1][0] - m[0][1]);
    } else if (m[1][1] < m[0][0] && m[0][0] > m[2][2]) {
        const float r = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
        x = -r * 0.5f;
        const float s = -0.5f / r;
        y = s * (m[1][0] + m[0][1]);
        z = s * (m[2][0] + m[0][2]);
        w = s * (m[2][1] - m[1][2]);
    } else if (m[1][1] <= m[2][2]) {
        const float r = -std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
        z = r * 0.5f;
        const float s = 0.5f / r;
        x = s * (m[2][0] + m[0][2]);
        y = s * (m[2][1] + m[1][2]);
        w = s * (m[1][0] - m[0][1]);
    } else {
        const float r = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f);
        y = -r * 0.5f;
        const float s = -0.5f / r;
        x = s * (m[1][0] + m[0][1]);
        z = s * (m[2][1] + m[1][2]);
        w = s * (m[0][2] - m[2][0]);
    }
}

Quat Quat::fromRotationMatrix(const Matrix3& m) {
    int i = 0;
    if (m[0][0] < m[1][1])
        i = 1;
    if (m[i][i] < m[2][2])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;

    Quat q;
    // This equals -4 * q[i] * q[i] of the wanted quaternion, and the next three values carry the
    // same factor -4 * q[i], so scaling to unit length removes it.
    q[i] = m[k][k] + m[j][j] - m[i][i] - 1.0f;
    q.w = m[j][k] - m[k][j];
    q[j] = -(m[i][j] + m[j][i]);
    q[k] = -(m[i][k] + m[k][i]);

    const float len = std::sqrt(q.dot(q));
    // The identity matrix makes all four values 0, which leaves nothing to scale; it gets the
    // identity quaternion instead.
    if (len > 0.00001f)
        return q * (1.0f / len);
    return Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

Quat& Quat::unitize() {
    const float n = dot(*this);
    if (n != 1.0f && !fuzzyEq(n, 1.0))
        *this = *this * (1.0f / std::sqrt(n));
    return *this;
}

Matrix3 Quat::toRotationMatrix() const {
    return Matrix3(1.0f - 2.0f * (y * y + z * z), 2.0f * x * y - 2.0f * z * w, 2.0f * x * z + 2.0f * y * w,
                   2.0f * x * y + 2.0f * z * w, 1.0f - 2.0f * (x * x + z * z), 2.0f * y * z - 2.0f * x * w,
                   2.0f * x * z - 2.0f * y * w, 2.0f * x * w + 2.0f * y * z, 1.0f - 2.0f * (x * x + y * y));
}

void Quat::toRotationMatrix(Matrix3& m) const {
    // Works on a copy, so the caller's quaternion keeps its length.
    Quat q = *this;
    m = q.unitize().toRotationMatrix();
}

Quat Quat::nlerp(const Quat& q1, float a) const {
    const Quat q = *this * (1.0f - a) + q1 * a;
    return q * (1.0f / std::sqrt(q.dot(q)));
}

Quat Quat::slerp(const Quat& q1, float a, float threshold) const {
    Quat end = q1;
    float d = dot(q1);
    if (d < 0.0f) {
        end = -q1;
        d = -d;
    }

    float angle;
    // Rounding can lift the dot product of two unit quaternions just above 1, where acos would
    // return NaN.
    if (d >= 1.0f)
        angle = 0.0f;
    else if (d <= -1.0f)
        angle = 3.14159265f;
    else
        angle = std::acos(d);

    // Small angles go to nlerp, because the division by sin(angle) below loses its meaning near 0.
    if (angle < threshold)
        return nlerp(end, a);

    return (end * std::sin(a * angle) + *this * std::sin((1.0f - a) * angle)) * (1.0f / std::sin(angle));
}

}  // namespace V3D
