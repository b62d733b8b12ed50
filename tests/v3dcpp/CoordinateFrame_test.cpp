/*
 * Checks the rigid frame made of a rotation and a translation: composing and inverting it, moving
 * points, vectors and rays in and out of it, turning it to look at a target, and blending two
 * frames. Exact comparisons pin down results that should be computed by a given formula or copied,
 * and small tolerances cover those that pass through trigonometry or several products. The look
 * tests share a helper that checks that the rotation is still a proper one as well as where it
 * points.
 */
#include "V3D/CoordinateFrame.h"

#include "V3D/Quat.h"
#include "V3D/Ray.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using V3D::CoordinateFrame;
using V3D::Matrix3;
using V3D::Ray;
using V3D::Vector3;
using V3D::Vector4;
using mathtest::expectNear;
using mathtest::str;

const float pi = 3.14159265f;

// Turns by three different non-zero angles, so a swapped transpose or a wrong sign is not hidden
// by symmetry.
CoordinateFrame sampleFrame() {
    return CoordinateFrame(Matrix3::fromEulerAngles(0.3f, -1.1f, 2.2f), Vector3(1.5f, -2.25f, 7.125f));
}

bool allFinite(const Matrix3& m) {
    for (int i = 0; i < 3; ++i)
        if (!m.getColumn(i).isFinite())
            return false;
    return true;
}

TEST(CoordinateFrame, DefaultAndTranslationConstructors) {
    const CoordinateFrame d;
    EXPECT_EQ(d.rotation, Matrix3::identity());
    EXPECT_EQ(d.translation, Vector3(0, 0, 0));
    const CoordinateFrame t(Vector3(1, 2, 3));
    EXPECT_EQ(t.rotation, Matrix3::identity());
    EXPECT_EQ(t.translation, Vector3(1, 2, 3));
}

// An unrotated frame looks along -Z, so the look vector is the third column with its sign changed.
TEST(CoordinateFrame, LookVectorIsNegativeZColumn) {
    EXPECT_EQ(CoordinateFrame().lookVector(), Vector3(0, 0, -1));
    const CoordinateFrame f = sampleFrame();
    EXPECT_EQ(f.lookVector(), -f.rotation.getColumn(2));
}

// The translation of b is first turned by a and then shifted by the translation of a. Mapping a
// point through the product must therefore agree with mapping it through b and then a.
TEST(CoordinateFrame, CompositionAppliesTheRightFrameFirst) {
    const CoordinateFrame a(Matrix3::fromAxisAngle(Vector3(0, 1, 0), pi / 2), Vector3(10, 0, 0));
    const CoordinateFrame b(Matrix3::fromAxisAngle(Vector3(1, 0, 0), 0.3f), Vector3(1, 2, 3));
    const CoordinateFrame ab = a * b;
    EXPECT_EQ(ab.rotation, a.rotation * b.rotation);
    EXPECT_EQ(ab.translation, a.rotation * b.translation + a.translation);
    const Vector3 p(0.5f, -4, 2);
    expectNear(ab.pointToWorldSpace(p), a.pointToWorldSpace(b.pointToWorldSpace(p)), 1e-5f, "a*b point");
}

TEST(CoordinateFrame, InverseAndObjectSpace) {
    const CoordinateFrame f = sampleFrame();
    const CoordinateFrame inv = f.inverse();
    // The transpose equals the inverse for an orthonormal matrix, so this formula holds for rigid
    // frames and not for ones with scale or shear.
    EXPECT_EQ(inv.rotation, f.rotation.transpose());
    EXPECT_EQ(inv.translation, -(f.rotation.transpose() * f.translation));
    const CoordinateFrame id = inv * f;
    expectNear(id.rotation, Matrix3::identity(), 1e-6f, "inverse * f");
    expectNear(id.translation, Vector3(0, 0, 0), 1e-5f, "inverse * f");

    const CoordinateFrame g(Matrix3::fromEulerAngles(-0.5f, 0.25f, 1), Vector3(-3, 4, 5));
    const CoordinateFrame rel = f.toObjectSpace(g);
    EXPECT_EQ(rel, f.inverse() * g);
    expectNear((f * rel).translation, g.translation, 1e-5f, "f * (f^-1 g) = g");
}

// A quarter turn about Z takes (1, 0, 0) to (0, 1, 0). A point then also gets the translation,
// giving (1, 3, 3), while a vector stays at (0, 1, 0).
TEST(CoordinateFrame, PointsAndVectors) {
    const CoordinateFrame f(Matrix3::fromAxisAngle(Vector3(0, 0, 1), pi / 2), Vector3(1, 2, 3));
    expectNear(f.pointToWorldSpace(Vector3(1, 0, 0)), Vector3(1, 3, 3), 1e-6f, "pointToWorldSpace");
    expectNear(f.pointToObjectSpace(Vector3(1, 3, 3)), Vector3(1, 0, 0), 1e-6f, "pointToObjectSpace");
    expectNear(f.vectorToWorldSpace(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-6f, "vectorToWorldSpace");
    expectNear(f.vectorToObjectSpace(Vector3(0, 1, 0)), Vector3(1, 0, 0), 1e-6f, "vectorToObjectSpace");
}

// With w = 1 the input behaves as a point and with w = 0 as a direction. With w = 2 the turned
// part (0, 1, 0) gains twice (1, 2, 3), which makes (2, 5, 6).
TEST(CoordinateFrame, ToWorldSpaceOfHomogeneousVectorScalesTranslationByW) {
    const CoordinateFrame f(Matrix3::fromAxisAngle(Vector3(0, 0, 1), pi / 2), Vector3(1, 2, 3));
    struct Case {
        Vector4 in;
        Vector4 out;
    };
    const Case cases[] = {
        {Vector4(1, 0, 0, 1), Vector4(1, 3, 3, 1)},
        {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0)},
        {Vector4(1, 0, 0, 2), Vector4(2, 5, 6, 2)},
    };
    for (const Case& c : cases) {
        const Vector4 r = f.toWorldSpace(c.in);
        expectNear(r.xyz(), c.out.xyz(), 1e-6f, "w = " + std::to_string(c.in.w));
        EXPECT_EQ(r.w, c.out.w);
    }
}

// The direction has length 3 and must keep it, or distances measured along the ray would change
// between spaces. The quarter turn about Y takes (0, 0, -3) to (-3, 0, 0).
TEST(CoordinateFrame, RaysMoveWithoutRenormalising) {
    const CoordinateFrame f(Matrix3::fromAxisAngle(Vector3(0, 1, 0), pi / 2), Vector3(0, 5, 0));
    const Ray r = Ray::fromOriginAndDirection(Vector3(1, 0, 0), Vector3(0, 0, -3));
    const Ray w = f.toWorldSpace(r);
    expectNear(w.origin, Vector3(0, 5, -1), 1e-6f, "world origin");
    expectNear(w.direction, Vector3(-3, 0, 0), 1e-6f, "world direction keeps its length");
    const Ray back = f.toObjectSpace(w);
    expectNear(back.origin, r.origin, 1e-6f, "object origin");
    expectNear(back.direction, r.direction, 1e-6f, "object direction");
}

TEST(CoordinateFrame, EqualityIsExact) {
    const CoordinateFrame f = sampleFrame();
    CoordinateFrame g = f;
    EXPECT_FALSE(f != g);
    // Moves the value to the neighbouring float, the smallest change possible, so a comparison
    // with any tolerance would fail here.
    g.translation.z = std::nextafter(g.translation.z, 100.0f);
    EXPECT_TRUE(f != g);
    // Restores the translation first, so that the next check depends on the rotation alone.
    g = f;
    g.rotation[1][2] = std::nextafter(g.rotation[1][2], 100.0f);
    EXPECT_TRUE(f != g);
}

// Being orthonormal is not enough, since a mirrored matrix passes that check too. The cross
// product of the first two columns rules it out.
void expectLooksAt(const CoordinateFrame& f, const Vector3& look, const std::string& what) {
    EXPECT_TRUE(allFinite(f.rotation)) << what;
    EXPECT_TRUE(f.rotation.isOrthonormal()) << what;
    // Right-handed: x cross y is z.
    expectNear(f.rotation.getColumn(0).cross(f.rotation.getColumn(1)), f.rotation.getColumn(2), 1e-6f,
               what + " handedness");
    expectNear(f.lookVector(), look, 1e-6f, what + " look vector");
}

TEST(CoordinateFrame, LookAtTurnsTheRotationOnly) {
    struct Case {
        Vector3 from, target, up, look;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, -10), Vector3(0, 1, 0), Vector3(0, 0, -1)},
        {Vector3(1, 1, 1), Vector3(11, 1, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)},
        {Vector3(0, 0, 0), Vector3(3, 4, 0), Vector3(0, 2, 0), Vector3(0.6f, 0.8f, 0)},
        // Up along the look direction: (1, 0, 0) is used instead, and (0, 1, 0)
        // when that is also along it.
        {Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(0, 1, 0), Vector3(0, 1, 0)},
        {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0)},
        // Looking straight against the up vector (a camera looking down).
        {Vector3(0, 5, 0), Vector3(0, -5, 0), Vector3(0, 1, 0), Vector3(0, -1, 0)},
        {Vector3(0, 0, 0), Vector3(-10, 0, 0), Vector3(1, 0, 0), Vector3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        // Starts from an unrelated rotation, to show that the result depends on the position, the
        // target and the up vector and that nothing of the old rotation remains.
        CoordinateFrame f(Matrix3::fromEulerAngles(0.4f, 0.5f, 0.6f), c.from);
        f.lookAt(c.target, c.up);
        const std::string what = "from " + str(c.from) + " to " + str(c.target);
        EXPECT_EQ(f.translation, c.from) << what;
        expectLooksAt(f, c.look, what);
    }
}

// With Y as the up direction the x axis is perpendicular to it and stays level, so the frame does
// not roll when the target is higher than the viewer.
TEST(CoordinateFrame, LookAtUpYKeepsUpwardsUp) {
    CoordinateFrame f(Vector3(0, 0, 0));
    f.lookAtUpY(Vector3(10, 3, 0));
    EXPECT_GT(f.rotation.getColumn(1).y, 0.0f);
    EXPECT_NEAR(f.rotation.getColumn(0).y, 0.0f, 1e-7f) << "x axis stays level";

    // Straight up: (1, 0, 0) serves as the up hint.
    CoordinateFrame up;
    // The look direction now coincides with the up direction, which leaves no sideways axis to
    // derive, so the substitute decides where the frame's y axis ends up.
    up.lookAtUpY(Vector3(0, 10, 0));
    expectLooksAt(up, Vector3(0, 1, 0), "straight up");
    expectNear(up.rotation.getColumn(1), Vector3(1, 0, 0), 1e-6f, "up hint (1, 0, 0)");
}

// Only a look along the up vector switches to another up vector; looking
// nearly against it keeps the given up, so a camera looking almost straight
// down keeps its roll (its x axis level).
TEST(CoordinateFrame, LookAtNearlyAgainstUpKeepsTheUpVector) {
    struct Case {
        Vector3 target;
        const char* what;
    };
    const Case cases[] = {
        {Vector3(0.05f, -1, 0.03f), "about 3.4 degrees off straight down"},
        {Vector3(-0.1f, -1, 0.08f), "about 7.3 degrees off straight down"},
        {Vector3(0.001f, -1, 0.0005f), "a hair off straight down"},
    };
    for (const Case& c : cases) {
        CoordinateFrame f;
        f.lookAt(c.target, Vector3(0, 1, 0));
        // The frame sits at the origin, so the target's own direction is the expected look vector.
        expectLooksAt(f, c.target.direction(), c.what);
        // A switch to the substitute up vector would tilt the x axis, and this is where it would
        // show.
        EXPECT_NEAR(f.rotation.getColumn(0).y, 0.0f, 1e-6f) << c.what << ": x axis stays level";
        EXPECT_GT(f.rotation.getColumn(1).y, 0.0f) << c.what;
    }
    // Straight down: no up direction is left, and +X stands in for it.
    CoordinateFrame down(Vector3(0, 5, 0));
    down.lookAt(Vector3(0, -5, 0), Vector3(0, 1, 0));
    expectLooksAt(down, Vector3(0, -1, 0), "straight down");
    expectNear(down.rotation.getColumn(1), Vector3(1, 0, 0), 1e-6f, "straight down uses (1, 0, 0)");
}

// The difference between target and position is zero and gives no direction to normalise. The
// rotation has to stay as it was, down to the last bit, with no NaN in it.
TEST(CoordinateFrame, LookAtOwnPositionKeepsTheRotation) {
    CoordinateFrame f = sampleFrame();
    const CoordinateFrame before = f;
    f.lookAt(f.translation, Vector3(0, 1, 0));
    EXPECT_TRUE(mathtest::sameBits(f, before));
}

// Sending a rotation through a quaternion and back can change its last bits, so the fractions 0
// and 1 must return the end frames themselves.
TEST(CoordinateFrame, LerpEndsAreBitIdenticalCopies) {
    const CoordinateFrame a = sampleFrame();
    const CoordinateFrame b(Matrix3::fromEulerAngles(-1.3f, 0.1f, 0.7f), Vector3(-0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(mathtest::sameBits(a.lerp(b, 0.0f), a));
    EXPECT_TRUE(mathtest::sameBits(a.lerp(b, 1.0f), b));
}

TEST(CoordinateFrame, LerpSlerpsRotationAndBlendsTranslation) {
    const CoordinateFrame a(Vector3(0, 0, 0));
    const CoordinateFrame b(Matrix3::fromAxisAngle(Vector3(0, 1, 0), pi / 2), Vector3(4, -8, 2));
    struct Case {
        float t;
        float angle;
    };
    const Case cases[] = {{0.5f, pi / 4}, {0.25f, pi / 8}, {0.9f, 0.9f * pi / 2}};
    for (const Case& c : cases) {
        const CoordinateFrame m = a.lerp(b, c.t);
        const std::string what = "fraction " + std::to_string(c.t);
        expectNear(m.translation, Vector3(4, -8, 2) * c.t, 1e-6f, what);
        expectNear(m.rotation, Matrix3::fromAxisAngle(Vector3(0, 1, 0), c.angle), 1e-6f, what);
    }
    // The rotation goes through a unit quaternion, so it stays orthonormal.
    EXPECT_TRUE(sampleFrame().lerp(b, 0.37f).rotation.isOrthonormal());
}

}  // namespace
