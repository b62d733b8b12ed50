/*
 * Checks conversion between quaternions and rotation matrices, normalisation, and the two
 * interpolations. A quaternion and its negation describe the same rotation, so the round-trip
 * tests compare matrices, and separate tests fix which of the two signs each conversion returns.
 * The rotations table feeds both conversion routes, the Quat constructor and fromRotationMatrix.
 * The slerp tests build their input with aboutZ and use nlerp as a reference for small angles.
 */
#include "V3D/Quat.h"

#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quat_test {

namespace {

using V3D::Matrix3;
using V3D::Quat;
using V3D::Vector3;
using mathtest::expectNear;

const float pi = 3.14159265f;

// Rotation angle of a unit quaternion, in 0..pi.
float angleOf(const Quat& q) { return 2.0f * std::acos(std::fabs(q.w)); }

// Rotations whose matrices fall in each case of the trace method.
struct Rotation {
    const char* name;
    Matrix3 m;
};
// The trace of a rotation is 1 + 2 cos(angle), so the half turns have -1 and the 2.5 radian turns
// about -0.6. In those the axis with the largest component also has the largest diagonal entry,
// which selects the case.
const Rotation rotations[] = {
    {"positive trace", Matrix3::fromEulerAngles(0.3f, -0.4f, 0.5f)},
    {"half turn about x", Matrix3::fromAxisAngle(Vector3(1, 0, 0), pi)},
    {"half turn about y", Matrix3::fromAxisAngle(Vector3(0, 1, 0), pi)},
    {"half turn about z", Matrix3::fromAxisAngle(Vector3(0, 0, 1), pi)},
    {"x largest", Matrix3::fromAxisAngle(Vector3(0.8f, 0.6f, 0), 2.5f)},
    {"y largest", Matrix3::fromAxisAngle(Vector3(0, 0.8f, 0.6f), 2.5f)},
    {"z largest", Matrix3::fromAxisAngle(Vector3(0.6f, 0, 0.8f), 2.5f)},
    {"identity", Matrix3::identity()},
};

TEST(Quat, TraceMethodRoundTripsEveryCase) {
    for (const Rotation& r : rotations) {
        const Quat q(r.m);
        EXPECT_NEAR(q.dot(q), 1.0f, 1e-5f) << r.name;
        expectNear(q.toRotationMatrix(), r.m, 2e-6f, r.name);
    }
}

TEST(Quat, TraceMethodGivesNegatedFormAwayFromPositiveTrace) {
    // Half turn about x: (-1, 0, 0, ~0) rather than (1, 0, 0, 0).
    const Quat qx(Matrix3::fromAxisAngle(Vector3(1, 0, 0), pi));
    EXPECT_FLOAT_EQ(qx.x, -1.0f);
    EXPECT_NEAR(qx.w, 0.0f, 1e-6f);
    const Quat qy(Matrix3::fromAxisAngle(Vector3(0, 1, 0), pi));
    EXPECT_FLOAT_EQ(qy.y, -1.0f);
    const Quat qz(Matrix3::fromAxisAngle(Vector3(0, 0, 1), pi));
    EXPECT_FLOAT_EQ(qz.z, -1.0f);
    // Positive trace: the usual form, w positive.
    const Quat q(Matrix3::fromAxisAngle(Vector3(0, 0, 1), 0.5f));
    // A quaternion holds half the rotation angle, hence 0.25 for a turn of 0.5.
    expectNear(q, Quat(0, 0, std::sin(0.25f), std::cos(0.25f)), 1e-6f, "quarter-radian about z");
}

TEST(Quat, FromRotationMatrixIsUnitAndRoundTrips) {
    for (const Rotation& r : rotations) {
        const Quat q = Quat::fromRotationMatrix(r.m);
        EXPECT_NEAR(std::sqrt(q.dot(q)), 1.0f, 1e-6f) << r.name;
        expectNear(q.toRotationMatrix(), r.m, 2e-6f, r.name);
    }
    // The largest diagonal entry picks the leading component, negated.
    const Quat q = Quat::fromRotationMatrix(Matrix3::fromAxisAngle(Vector3(0, 0, 1), pi / 2));
    // The diagonal is (0, 0, 1), so z leads. The trace is 1, yet both components come out
    // negative, unlike the constructor's result for a positive trace.
    expectNear(q, Quat(0, 0, -std::sqrt(0.5f), -std::sqrt(0.5f)), 1e-6f, "quarter turn about z");
}

TEST(Quat, FromRotationMatrixOfNearZeroComponentsIsIdentity) {
    // For the identity 1 + 1 - 1 - 1 = 0, and for the diagonal (2, 1.5, 1.5) below 1 + 2 - 1.5 -
    // 1.5 = 0. With zero off-diagonal entries as well, nothing is left to normalise.
    EXPECT_EQ(Quat::fromRotationMatrix(Matrix3::identity()), Quat(0, 0, 0, 1));
    // All raw components vanish for this matrix as well.
    EXPECT_EQ(Quat::fromRotationMatrix(Matrix3::fromDiagonal(Vector3(2.0f, 1.5f, 1.5f))), Quat(0, 0, 0, 1));
}

TEST(Quat, UnitizeSkipsNearUnitQuaternions) {
    struct Case {
        Quat in, out;
    };
    // The last row has length 5, so 3 and 4 become 0.6 and 0.8.
    const Case cases[] = {
        {Quat(0, 0, 0, 1), Quat(0, 0, 0, 1)},
        {Quat(0, 0.6f, 0, 0.8f), Quat(0, 0.6f, 0, 0.8f)},
        // n = 1.000002 passes fuzzyEq(n, 1): left exactly as it is.
        {Quat(0, 0, 0, 1.000001f), Quat(0, 0, 0, 1.000001f)},
        {Quat(0, 0, 0, 2), Quat(0, 0, 0, 1)},
        {Quat(0, 0, 3, 4), Quat(0, 0, 0.6f, 0.8f)},
    };
    for (const Case& c : cases) {
        Quat q = c.in;
        q.unitize();
        expectNear(q, c.out, 1e-7f, "unitize");
        // Rows with equal in and out must come back with no rounding at all, which is stricter
        // than the tolerance above.
        if (c.in == c.out) {
            EXPECT_EQ(q, c.in) << "left unchanged";
        }
    }
}

TEST(Quat, ToRotationMatrixNormalisesOnlyInTheMatrixOutForm) {
    // Used raw, x = w = 1 gives 1 - 2 = -1 and -2 in row 1. After scaling, x^2 and xw are both
    // 0.5, so the same entries become 0 and -1.
    const Quat q(1, 0, 0, 1);
    // Used as given: row 1 is (2xy + 2zw, 1 - 2(x^2 + z^2), 2yz - 2xw).
    EXPECT_EQ(q.toRotationMatrix(), Matrix3(1, 0, 0, 0, -1, -2, 0, 2, -1));
    Matrix3 m;
    q.toRotationMatrix(m);
    expectNear(m, Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0), 1e-6f, "normalised quarter turn");
}

// Unit quaternion for a turn of angle radians about z, built from the half angle.
Quat aboutZ(float angle) { return Quat(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

TEST(Quat, NlerpNormalisesTheLinearBlend) {
    // At fraction 0.5 the blend is symmetric, so it lies exactly halfway in angle. At other
    // fractions nlerp does not keep an even rate.
    const Quat q = Quat(0, 0, 0, 1).nlerp(aboutZ(pi / 2), 0.5f);
    expectNear(q, aboutZ(pi / 4), 1e-6f, "halfway");
    // The blend is 0.5*1 + 0.5*(-1) = 0 in w and 0 elsewhere, so normalising divides 0 by 0.
    const Quat z = Quat(0, 0, 0, 1).nlerp(Quat(0, 0, 0, -1), 0.5f);
    EXPECT_TRUE(std::isnan(z.w)) << "zero blend gives non-finite components";
}

TEST(Quat, SlerpBetweenOppositeSignsReturnsTheStart) {
    const Quat q = aboutZ(1.0f);
    // The negated end is the same rotation as the start, so the shorter arc has no length and each
    // fraction stays at q.
    for (float a : {0.0f, 0.25f, 0.5f, 1.0f})
        expectNear(q.slerp(-q, a, 0.05f), q, 1e-6f, "fraction " + std::to_string(a));
}

TEST(Quat, SlerpUsesNlerpBelowThreshold) {
    const Quat q0 = aboutZ(0.2f);
    // The turns differ by only 0.01 radian, well under the 0.05 threshold. Exact equality shows
    // that slerp takes the nlerp path here.
    const Quat q1 = aboutZ(0.21f);
    for (float a : {0.1f, 0.5f, 0.9f})
        EXPECT_EQ(q0.slerp(q1, a, 0.05f), q0.nlerp(q1, a)) << "fraction " << a;
}

TEST(Quat, SlerpMovesAtConstantAngularRate) {
    const Quat q0(0, 0, 0, 1);
    const Quat q1 = aboutZ(2.0f);
    const Quat third = q0.slerp(q1, 1.0f / 3.0f, 0.05f);
    // The full turn is 2 radians, so a third is about 0.667. nlerp reaches only about 0.640 there,
    // a gap of 0.027 that the next check requires to exceed 0.01.
    expectNear(third, aboutZ(2.0f / 3.0f), 1e-6f, "one third of the way");
    // nlerp would be off by more than the tolerance here.
    EXPECT_GT(std::fabs(angleOf(q0.nlerp(q1, 1.0f / 3.0f)) - 2.0f / 3.0f), 1e-2f);
    // The shorter arc: q1 negated gives the same result.
    expectNear(q0.slerp(-q1, 1.0f / 3.0f, 0.05f), third, 1e-6f, "negated end");
}

}  // namespace

}  // namespace quat_test
