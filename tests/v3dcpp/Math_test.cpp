/*
 * Checks the free functions of VNT::Math, and the face rotations of VNT, against hand-worked
 * values and against identities such as round trips. The usual shape is a local table of Case rows
 * and a loop that streams the row's name or input, so that a failure tells which row broke.
 * Results expected to be exact use EXPECT_EQ, while those that pass through sines, roots or
 * rounded products get a tolerance. The tests share just the constants and pure helpers at the
 * top, so they can run in any order. Several tests lean on functions that others pin down, for
 * instance quarterTurnY as the expected result of snapping.
 */
#include "V3D/Math.h"

#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using V3D::CoordinateFrame;
using V3D::Matrix3;
using V3D::Plane;
using V3D::Ray;
using V3D::Vector2;
using V3D::Vector3;
using VNT::NormalId;
using mathtest::expectNear;
using mathtest::sameBits;
using mathtest::str;
namespace M = VNT::Math;

// As a float this is about 3.14159274, a hair above the real pi, so tests near a half turn use a
// tolerance or step down with nextafter.
const float pi = 3.1415927f;
const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
const float denormMin = std::numeric_limits<float>::denorm_min();
// For floating types min() is the smallest positive normal value, not the lowest one; the lowest
// finite value is written as -maxFloat.
const float normMin = std::numeric_limits<float>::min();
// One step from the smallest normal value towards zero lands on the top of the denormal range, so
// the two constants sit on either side of that boundary.
const float largestDenormal = std::nextafter(normMin, 0.0f);
const float maxFloat = std::numeric_limits<float>::max();

// A positive angle turns the x axis towards -Z: aboutY(80) has first column about (0.17, 0,
// -0.98), close to quarterTurnY's (0, 0, -1).
Matrix3 aboutY(float degrees) { return Matrix3::fromAxisAngle(Vector3(0, 1, 0), degrees * pi / 180.0f); }

// The triple product (c0 x c1) . c2 is +1 for a proper rotation, -1 for a reflection and 0 when
// the columns are dependent.
float det(const Matrix3& m) { return m.getColumn(0).cross(m.getColumn(1)).dot(m.getColumn(2)); }

// Relies on vector3ToNormalId giving FaceNone for a column that is not exactly a signed unit axis.
// Columns are judged one at a time, so two equal axes would still pass.
bool columnsAreSignedAxes(const Matrix3& m) {
    for (int i = 0; i < 3; ++i)
        if (VNT::vector3ToNormalId(m.getColumn(i)) == VNT::FaceNone)
            return false;
    return true;
}

// setYawPitch writes into an existing frame, so the position has to be in place first; YawAndPitch
// checks that it survives the call.
CoordinateFrame yawPitchFrame(float yaw, float pitch, const Vector3& at = Vector3()) {
    CoordinateFrame f(at);
    M::setYawPitch(f, yaw, pitch);
    return f;
}

// Float validity ---------------------------------------------------------

TEST(Math, FloatClassification) {
    struct Case {
        const char* what;
        float f;
        bool denormal;
        bool nanInf;
    };
    // The rows stand on both sides of each boundary. Zero matters most: it shares the all-zero
    // exponent with the denormals but must not count as one, whatever its sign.
    const Case cases[] = {
        {"zero", 0.0f, false, false},
        {"negative zero", -0.0f, false, false},
        {"one", 1.0f, false, false},
        {"smallest positive", denormMin, true, false},
        {"smallest negative", -denormMin, true, false},
        {"largest denormal", largestDenormal, true, false},
        {"smallest normal", normMin, false, false},
        {"largest finite", maxFloat, false, false},
        {"lowest finite", -maxFloat, false, false},
        {"+inf", inf, false, true},
        {"-inf", -inf, false, true},
        {"NaN", nan, false, true},
        {"negative NaN", -nan, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::isDenormal(c.f), c.denormal) << c.what;
        EXPECT_EQ(M::isNanInf(c.f), c.nanInf) << c.what;
        // The combined test must be exactly the union of the other two, so its expectation is
        // derived from them instead of having a column of its own.
        EXPECT_EQ(M::isNanInfDenorm(c.f), c.denormal || c.nanInf) << c.what;
    }
}

TEST(Math, VectorClassificationLooksAtEveryComponent) {
    for (int i = 0; i < 3; ++i) {
        // The vector starts with ordinary values and one slot is overwritten three times, so a
        // check that skips slot i would fail for that i.
        Vector3 v(1, 2, 3);
        v[i] = nan;
        EXPECT_TRUE(M::isNanInf(v)) << i;
        v[i] = -inf;
        EXPECT_TRUE(M::isNanInf(v)) << i;
        // The denormal replaces the infinity, so isNanInf has to turn false again while
        // isNanInfDenorm stays true.
        v[i] = denormMin;
        EXPECT_FALSE(M::isNanInf(v)) << i;
        EXPECT_TRUE(M::isNanInfDenorm(v)) << i;
    }
    // The largest finite value, the normal value closest to zero and zero itself are the nearest
    // inputs that must still pass.
    EXPECT_FALSE(M::isNanInfDenorm(Vector3(maxFloat, -normMin, 0)));
}

TEST(Math, ClearDenormals) {
    Vector3 v(denormMin, 1.5f, -largestDenormal);
    // The return value tells whether something was changed. The bit comparison that follows also
    // demands +0 for the negative denormal, since -0 would compare equal under == but has a
    // different sign bit.
    EXPECT_TRUE(M::clearDenormals(v));
    EXPECT_TRUE(sameBits(v, Vector3(0, 1.5f, 0))) << str(v);

    // None of these values is denormal: the smallest normal value, a NaN and a negative zero. The
    // call must report no change, and the NaN needs isnan because it never equals itself.
    Vector3 clean(normMin, nan, -0.0f);
    EXPECT_FALSE(M::clearDenormals(clean));
    EXPECT_EQ(clean.x, normMin);
    EXPECT_TRUE(std::isnan(clean.y));
}

TEST(Math, IsReasonableFrame) {
    struct Case {
        const char* what;
        int row, col;
        float entry;
        Vector3 translation;
        bool reasonable;
    };
    // The largest float below 1.2f. Together with the rows at exactly 1.2f it shows that the bound
    // on rotation entries is strict.
    const float justUnder = std::nextafter(1.2f, 0.0f);
    // Rows with entry 1 at 0,0 leave the identity as it is, so they test the translation alone.
    // Both 999999 and 1000000 are exact as floats, so the strict limit at a million is not blurred
    // by rounding.
    const Case cases[] = {
        {"identity at origin", 0, 0, 1, Vector3(0, 0, 0), true},
        {"entry just under 1.2", 1, 2, justUnder, Vector3(0, 0, 0), true},
        {"entry just over -1.2", 2, 0, -justUnder, Vector3(0, 0, 0), true},
        {"entry exactly 1.2", 1, 2, 1.2f, Vector3(0, 0, 0), false},
        {"entry exactly -1.2", 0, 1, -1.2f, Vector3(0, 0, 0), false},
        {"NaN entry", 2, 2, nan, Vector3(0, 0, 0), false},
        {"translation 999999", 0, 0, 1, Vector3(999999, -999999, 0), true},
        {"translation 1000000", 0, 0, 1, Vector3(0, 1000000, 0), false},
        {"translation -1000000", 0, 0, 1, Vector3(0, 0, -1000000), false},
        {"NaN translation", 0, 0, 1, Vector3(nan, 0, 0), false},
        {"infinite translation", 0, 0, 1, Vector3(0, 0, inf), false},
    };
    for (const Case& c : cases) {
        CoordinateFrame f(c.translation);
        // Overwrites one entry of the identity rotation; the result need not be a rotation, since
        // the check is on the size of entries and not on orthonormality.
        f.rotation[c.row][c.col] = c.entry;
        EXPECT_EQ(M::isReasonableFrame(f), c.reasonable) << c.what;
    }
}

// Rotation codes and tests -----------------------------------------------

TEST(Math, OrthonormalizeIfNecessary) {
    Matrix3 good = aboutY(30);
    const Matrix3 before = good;
    // A rotation that is already good enough must come back untouched, hence the exact comparison
    // with the saved copy and the false result.
    EXPECT_FALSE(M::orthonormalizeIfNecessary(good));
    EXPECT_EQ(good, before);

    Matrix3 stretched = aboutY(30);
    // A column 1% too long has squared length 1.0201 but keeps its direction, so restoring unit
    // length must lead back to the 30 degree turn.
    stretched.setColumn(0, stretched.getColumn(0) * 1.01f);
    EXPECT_TRUE(M::orthonormalizeIfNecessary(stretched));
    EXPECT_TRUE(stretched.isOrthonormal());
    expectNear(stretched, aboutY(30), 1e-5f, "orthonormalized");
}

TEST(Math, IsAxisAlignedRotation) {
    struct Case {
        const char* what;
        Matrix3 m;
        bool aligned;
    };
    // Entries are compared exactly and one by one with 0, 1 and -1. Negative zero passes because
    // it equals 0, while one ulp above 1 fails for want of a tolerance and NaN fails because it
    // equals nothing.
    const Case cases[] = {
        {"identity", Matrix3::identity(), true},
        {"quarter turn", M::quarterTurnY(), true},
        {"negative zeros", Matrix3(1, -0.0f, 0, -0.0f, -1, 0, 0, 0, -1), true},
        {"any 0/1/-1 matrix, even singular", Matrix3(1, 1, 1, 0, 0, 0, -1, -1, -1), true},
        {"ten degrees", aboutY(10), false},
        {"entry one ulp off", Matrix3(std::nextafter(1.0f, 2.0f), 0, 0, 0, 1, 0, 0, 0, 1), false},
        {"NaN", Matrix3(nan, 0, 0, 0, 1, 0, 0, 0, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::isAxisAlignedRotation(c.m), c.aligned) << c.what;
}

// An id is 6 * face(column 0) + face(column 1), with faces numbered Right 0, Top 1, Back 2, Left
// 3, Bottom 4, Front 5. The identity has Right and Top, giving 6 * 0 + 1 = 1. The third column is
// not stored, as it is the cross product of the first two.
TEST(Math, OrientIds) {
    EXPECT_EQ(M::getOrientId(Matrix3::identity()), 1);
    Matrix3 m = M::quarterTurnY();
    M::fromOrientId(1, m);
    EXPECT_EQ(m, Matrix3::identity());

    // Columns (0, 0, -1), (0, 1, 0): Front, Top.
    EXPECT_EQ(M::getOrientId(M::quarterTurnY()), 6 * 5 + 1);
    // A column that is no exact axis counts as face 6.
    EXPECT_EQ(M::getOrientId(aboutY(10)), 6 * 6 + 1);
    // Both columns are zero and count as face 6, giving 42, the largest code that this scheme can
    // produce.
    EXPECT_EQ(M::getOrientId(Matrix3::zero()), 6 * 6 + 6);

    // Of the 6 * 6 pairs, each first face excludes itself and its opposite, which leaves 6 * 4 =
    // 24 proper rotations. The count guards against the condition below skipping too much.
    int rotations = 0;
    for (int id = 0; id < 36; ++id) {
        Matrix3 r;
        M::fromOrientId(id, r);
        EXPECT_EQ(M::getOrientId(r), id) << id;
        EXPECT_EQ(r.getColumn(2), r.getColumn(0).cross(r.getColumn(1))) << id;
        // Opposite faces differ by 3, so face % 3 is the axis. Id 31 splits into 5 and 1, axes 2
        // and 1, and is a rotation; id 3 splits into 0 and 3, both axis 0, and its cross product
        // is zero.
        if (id / 6 % 3 != id % 6 % 3) {
            // Perpendicular faces make a proper rotation.
            EXPECT_TRUE(r.isOrthonormal()) << id;
            EXPECT_EQ(det(r), 1.0f) << id;
            ++rotations;
        }
    }
    EXPECT_EQ(rotations, 24);

    // Ids past the faces leave zero columns rather than reading beyond them.
    for (int id : {-1, 37, 42, 1000}) {
        // Splitting by 6 gives faces 6 and 1 for id 37, and 7 and 0 for id 42. For -1, C++
        // division truncates, so the parts are 0 and -1. With one zero column the cross product in
        // column 2 is zero too.
        Matrix3 r;
        M::fromOrientId(id, r);
        EXPECT_EQ(r.getColumn(2), Vector3(0, 0, 0)) << id;
    }
}

TEST(Math, ClosestObjectNormalId) {
    struct Case {
        Vector3 v;
        Matrix3 rotation;
        NormalId face;
    };
    // The component of largest magnitude picks the axis and its sign picks the face. For (-1, 0,
    // -1) x and z tie, the later axis z wins, and its negative sign gives Front. With quarterTurnY
    // the object's z axis lies along world +X, so (1, 0, 0) is Back.
    const Case cases[] = {
        {Vector3(0, -1, 0), Matrix3::identity(), VNT::FaceBottom},
        {Vector3(1, 1, 0), Matrix3::identity(), VNT::FaceTop},  // tie: later axis
        {Vector3(1, 1, 1), Matrix3::identity(), VNT::FaceBack},
        {Vector3(-1, 0, -1), Matrix3::identity(), VNT::FaceFront},
        {Vector3(2, 1, 1), Matrix3::identity(), VNT::FaceRight},
        {Vector3(-2, 1, 1), Matrix3::identity(), VNT::FaceLeft},
        {Vector3(2, 1, 3), Matrix3::identity(), VNT::FaceBack},
        {Vector3(0, 0, 0), Matrix3::identity(), VNT::FaceFront},  // zero: negative face
        {Vector3(0, 0.5f, 0.1f), Matrix3::identity(), VNT::FaceTop},
        // The object's axes: quarterTurnY's x axis points along world -Z.
        {Vector3(0, 0, -1), M::quarterTurnY(), VNT::FaceRight},
        {Vector3(1, 0, 0), M::quarterTurnY(), VNT::FaceBack},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::closestObjectNormalId(c.v, c.rotation), c.face) << str(c.v);
}

TEST(Math, SnapToAxes) {
    struct Case {
        const char* what;
        Matrix3 m;
        Matrix3 expected;
    };
    // The expected matrices follow from picking the entry of largest magnitude, turning it into
    // its sign and dropping its row and column, three times over. For the reflection row 0.9 is
    // taken twice, then -0.8 is left and becomes -1. At 80 degrees the sine 0.98 beats the cosine
    // 0.17, so x and z swap places.
    const Case cases[] = {
        {"10 degrees about Y", aboutY(10), Matrix3::identity()},
        {"-10 degrees about Y", aboutY(-10), Matrix3::identity()},
        {"80 degrees about Y", aboutY(80), M::quarterTurnY()},
        {"170 degrees about Y", aboutY(170), Matrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1)},
        {"near quarter turn about Z",
         Matrix3::fromAxisAngle(Vector3(0, 0, 1), 1.4f) * Matrix3::fromAxisAngle(Vector3(1, 0, 0), 0.1f),
         M::quarterTurnZ()},
        // Equal magnitudes: the first entry in column order wins each round.
        {"all equal", Matrix3(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), Matrix3::identity()},
        {"all equal negative", Matrix3(-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f),
         Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, -1)},
        // Far from a rotation the result keeps M's signs: a reflection.
        {"reflection", Matrix3(0.9f, 0.1f, 0, 0.1f, 0.9f, 0, 0, 0, -0.8f), Matrix3(1, 0, 0, 0, 1, 0, 0, 0, -1)},
        // A zero entry on the last pair is positive.
        {"zero last entry", Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 0), Matrix3::identity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::snapToAxes(c.m), c.expected) << c.what;

    // Any rotation snaps to a rotation whose columns are signed axes.
    for (int i = 0; i < 20; ++i) {
        // Unrelated multiples spread the angles over several turns: at i = 19 the last one is
        // about 21.5 radians. The first pass, i = 0, is the identity.
        const Matrix3 r = Matrix3::fromEulerAngles(0.37f * i, -0.61f * i, 1.13f * i);
        const Matrix3 s = M::snapToAxes(r);
        EXPECT_TRUE(columnsAreSignedAxes(s)) << i;
        EXPECT_TRUE(M::isAxisAlignedRotation(s)) << i;
    }
}

TEST(Math, AlignAxes) {
    // Columns of A reordered to follow B, then compared.
    expectNear(M::alignAxes(M::quarterTurnY(), Matrix3::identity()), Matrix3::identity(), 0, "turned onto identity");
    // A tolerance of 0 makes EXPECT_NEAR demand equal values but, unlike a bit comparison, lets -0
    // match +0, which negated columns can produce.
    expectNear(M::alignAxes(Matrix3::identity(), M::quarterTurnY()), M::quarterTurnY(), 0, "identity onto turn");

    // 80 degrees about Y aligned with the identity: column 0 takes A's z
    // column, column 2 takes A's x column negated; a -10 degree turn.
    const Matrix3 a = aboutY(80);
    // A's columns are about (0.17, 0, -0.98), (0, 1, 0) and (0.98, 0, 0.17). The x axis matches
    // the third best, with dot 0.98. The z axis matches the first with dot -0.98, so that column
    // is negated to (-0.17, 0, 0.98).
    const Matrix3 r = M::alignAxes(a, Matrix3::identity());
    // Columns are moved or negated, never recomputed, so these three comparisons can be exact; the
    // one with aboutY(-10) goes through other sines and needs a tolerance.
    EXPECT_EQ(r.getColumn(0), a.getColumn(2));
    EXPECT_EQ(r.getColumn(1), a.getColumn(1));
    EXPECT_EQ(r.getColumn(2), -a.getColumn(0));
    expectNear(r, aboutY(-10), 1e-5f, "-10 degrees");

    // A zero dot product keeps the column's sign.
    const Matrix3 flat(1, 0, 0, 0, 1, 0, 0, 0, 0);
    // The third column of flat is zero, so its dot with (0, 0, -1) is 0. A column is flipped for a
    // negative dot, not for a zero one, and so it stays at -1.
    EXPECT_EQ(M::alignAxes(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, -1), flat), Matrix3(1, 0, 0, 0, 1, 0, 0, 0, -1));
}

TEST(Math, AxesParallel) {
    struct Case {
        const char* what;
        Matrix3 a, b;
        float tolerance;
        bool parallel;
    };
    // Two unit axes count as parallel when the size of their cross product, the sine of the angle,
    // is below the tolerance. Ten degrees gives 0.174, which fails 0.1 and passes 0.2. In the
    // unmatched row b has the columns x, y and y, so a's z axis finds no partner although b's
    // columns all have one.
    const Case cases[] = {
        {"same", Matrix3::identity(), Matrix3::identity(), 1e-6f, true},
        {"tolerance is strict", Matrix3::identity(), Matrix3::identity(), 0, false},
        {"columns permuted and negated", Matrix3::identity(), M::quarterTurnY(), 1e-6f, true},
        {"ten degrees, tight", Matrix3::identity(), aboutY(10), 0.1f, false},
        {"ten degrees, loose", Matrix3::identity(), aboutY(10), 0.2f, true},
        {"one column unmatched", Matrix3::identity(), Matrix3(1, 0, 0, 0, 1, 1, 0, 0, 0), 1e-6f, false},
        // A zero column's cross product is zero: it matches anything.
        {"zero column matches", Matrix3::zero(), aboutY(30), 1e-6f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::axesParallel(c.a, c.b, c.tolerance), c.parallel) << c.what;
}

TEST(Math, FuzzyEqTakesTheScaleFromTheFirstArgument) {
    struct Case {
        const char* what;
        Vector3 a, b;
        float tolerance;
        bool equal;
    };
    // At |a| = 100 and tolerance 0.00001 the allowance is 101 * 0.00001 = 0.00101, so a gap of
    // 0.0009 passes and 0.002 fails. The last two rows have the same gap of 2: from a = 3 the
    // allowance is (3 + 1) * 0.5 = 2, from a = 1 it is 1. Equal infinities must be caught before
    // subtracting, since inf - inf is NaN.
    const Case cases[] = {
        {"equal, zero tolerance", Vector3(1, 2, 3), Vector3(1, 2, 3), 0, true},
        {"infinities are equal", Vector3(inf, 0, 0), Vector3(inf, 0, 0), 0, true},
        {"NaN never", Vector3(nan, 0, 0), Vector3(nan, 0, 0), 1, false},
        {"within (|a| + 1) * tol", Vector3(100, 0, 0), Vector3(100.0009f, 0, 0), 0.00001f, true},
        {"beyond (|a| + 1) * tol", Vector3(0, 100, 0), Vector3(0, 100.002f, 0), 0.00001f, false},
        {"scale from a: large a", Vector3(0, 0, 3), Vector3(0, 0, 1), 0.5f, true},
        {"scale from a: small a", Vector3(0, 0, 1), Vector3(0, 0, 3), 0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::fuzzyEq(c.a, c.b, c.tolerance), c.equal) << c.what;

    Matrix3 m = aboutY(20);
    Matrix3 n = m;
    // Shifts a single entry by 0.004, between the two tolerances tried next, so a comparison that
    // leaves out this entry would fail the second check.
    n[2][1] += 0.004f;
    EXPECT_TRUE(M::fuzzyEq(m, n, 0.005f));
    EXPECT_FALSE(M::fuzzyEq(m, n, 0.001f));

    // Position and rotation tolerances apply to their own parts.
    const CoordinateFrame f(m, Vector3(1, 2, 3));
    const CoordinateFrame moved(m, Vector3(1, 2, 3.005f));
    const CoordinateFrame turned(n, Vector3(1, 2, 3));
    // With 0 for the other part, that part must be equal as it stands. Swapping the two
    // tolerances, as in the next line, must therefore turn the answer round.
    EXPECT_TRUE(M::fuzzyEq(f, moved, 0.01f, 0));
    EXPECT_FALSE(M::fuzzyEq(f, moved, 0, 0.01f));
    EXPECT_TRUE(M::fuzzyEq(f, turned, 0, 0.01f));
    EXPECT_FALSE(M::fuzzyEq(f, turned, 0.01f, 0));
}

// Rotation builders ------------------------------------------------------

TEST(Math, QuarterTurnsAndTilts) {
    // The cosine of the float pi / 2 is not quite 0, so these matrices differ from the quarter
    // turn constants by tiny amounts and are compared with a tolerance.
    const Matrix3 aboutX90 = Matrix3::fromAxisAngle(Vector3(1, 0, 0), pi / 2);
    const Matrix3 aboutZ90 = Matrix3::fromAxisAngle(Vector3(0, 0, 1), pi / 2);
    expectNear(M::quarterTurnY(), aboutY(90), 1e-6f, "quarterTurnY");
    expectNear(M::quarterTurnZ(), aboutZ90, 1e-6f, "quarterTurnZ");
    expectNear(M::quarterTurnNegZ(), aboutZ90.transpose(), 1e-6f, "quarterTurnNegZ");
    EXPECT_EQ(M::quarterTurnY() * Vector3(1, 0, 0), Vector3(0, 0, -1));

    struct Case {
        int kind;
        Matrix3 expected;
    };
    // Kinds 0 and 2 are opposite quarter turns about X, and 1 and 3 about Z. Values outside 0 to 3
    // give the identity, so a caller need not check the range first.
    const Case cases[] = {
        {0, Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0)},
        {1, M::quarterTurnNegZ()},
        {2, Matrix3(1, 0, 0, 0, 0, 1, 0, -1, 0)},
        {3, M::quarterTurnZ()},
        {4, Matrix3::identity()},
        {-1, Matrix3::identity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::tiltRotation(c.kind), c.expected) << c.kind;
    expectNear(M::tiltRotation(0), aboutX90, 1e-6f, "tilt 0 is +90 about X");
    expectNear(M::tiltRotation(2), aboutX90.transpose(), 1e-6f, "tilt 2 is -90 about X");
}

TEST(Math, RotateQuarterTurnsY) {
    const Matrix3 start = M::quarterTurnZ();
    struct Case {
        int count;
        Matrix3 expected;
    };
    // A count of zero or less does nothing: -3 is not taken as one turn forwards. Four turns come
    // back to the start exactly, because the entries are 0, 1 or -1 and their products do not
    // round.
    const Case cases[] = {
        {0, start}, {-3, start}, {1, M::quarterTurnY() * start}, {2, M::quarterTurnY() * M::quarterTurnY() * start},
        {4, start},
    };
    for (const Case& c : cases) {
        Matrix3 m = start;
        M::rotateQuarterTurnsY(m, c.count);
        EXPECT_EQ(m, c.expected) << c.count;
    }
}

TEST(Math, RotationForFaceAxisTurnsXOntoTheFaceAxis) {
    for (int face = 0; face < 6; ++face) {
        // Opposite faces share one rotation, so x may end up along the normal or against it: for
        // Top it lands on +Y, and for Bottom the dot product is -1. That is why the magnitude is
        // compared.
        const Vector3 x = M::rotationForFaceAxis(NormalId(face)) * Vector3(1, 0, 0);
        EXPECT_NEAR(std::fabs(x.dot(VNT::normalIdToVector3(NormalId(face)))), 1.0f, 1e-6f) << face;
    }
    // Exact equality ties the result to the Euler construction with pi / 2, including its
    // rounding, so the integer quarterTurnZ would not be an equal replacement.
    EXPECT_EQ(M::rotationForFaceAxis(VNT::FaceTop), Matrix3::fromEulerAngles(0, 0, pi / 2));
    EXPECT_EQ(M::rotationForFaceAxis(VNT::FaceFront), Matrix3::fromEulerAngles(0, pi / 2, 0));
    // Faces 0 and 3 already lie on the x axis and need no turn; 6 and -1 are not faces and fall
    // back to the identity.
    for (int face : {0, 3, 6, -1})
        EXPECT_EQ(M::rotationForFaceAxis(NormalId(face)), Matrix3::identity()) << face;
    // Built once: the same constant each time.
    EXPECT_EQ(&M::rotationForFaceAxis(VNT::FaceTop), &M::rotationForFaceAxis(VNT::FaceBottom));
}

TEST(Math, RotateAboutLocalZAndWorldY) {
    expectNear(M::rotateAboutZ(Matrix3::identity(), pi / 2), M::quarterTurnZ(), 1e-6f, "identity about Z");
    // Local: applied on the right.
    expectNear(M::rotateAboutZ(M::quarterTurnY(), pi / 2), M::quarterTurnY() * M::quarterTurnZ(), 1e-6f, "local Z");
    // World: applied on the left.
    Matrix3 m = M::quarterTurnZ();
    // Changes m in place. The start is the Z turn and the Y turn goes on the left, so the product
    // equals that of the local case above; multiplying on the right would give Z * Y, a different
    // rotation.
    M::rotateAboutWorldY(m, pi / 2);
    expectNear(m, M::quarterTurnY() * M::quarterTurnZ(), 1e-6f, "world Y");
}

// Inertia tensors --------------------------------------------------------

TEST(Math, InertiaTensors) {
    // Parallel axis theorem with offset d = (1, 2, 3) and mass 2. The diagonal grows by m * (dy *
    // dy + dz * dz) = 2 * 13 and so on round the axes, and the off-diagonal entries are -m * dx *
    // dy = -2 * 2, -2 * 3 and -2 * 6.
    const Matrix3 shifted = M::shiftInertia(Vector3(1, 1, 1), Vector3(2, 3, 4), Matrix3::identity(), 2);
    EXPECT_EQ(shifted, Matrix3(1 + 2 * 13, -2 * 2, -2 * 3, -2 * 2, 1 + 2 * 10, -2 * 6, -2 * 3, -2 * 6, 1 + 2 * 5));
    // A zero offset adds nothing whatever the mass, so the input matrix must come back exactly.
    EXPECT_EQ(M::shiftInertia(Vector3(1, 2, 3), Vector3(1, 2, 3), aboutY(5), 7), aboutY(5));

    // An object whose x axis lies along world y: its x moment appears on y.
    const Matrix3 body = Matrix3::fromDiagonal(Vector3(1, 2, 3));
    // Computes R * I * R^T. The body's x axis goes to world y and its y axis to world -x; a moment
    // ignores the sign of its axis, so diagonal 1, 2, 3 becomes 2, 1, 3.
    const Matrix3 world = M::tensorToWorldSpace(body, M::quarterTurnZ());
    EXPECT_EQ(world, Matrix3::fromDiagonal(Vector3(2, 1, 3)));
    EXPECT_EQ(M::tensorToObjectSpace(world, M::quarterTurnZ()), body);

    const Matrix3 r = Matrix3::fromEulerAngles(0.3f, 0.5f, -0.7f);
    expectNear(M::tensorToObjectSpace(M::tensorToWorldSpace(body, r), r), body, 1e-5f, "round trip");
}

// Angles -----------------------------------------------------------------

TEST(Math, PackedAngleBytes) {
    // The 256 codes cover one turn in steps of 2 * pi / 256, about 0.0245, starting at -pi. Byte
    // 128 is therefore 0, and byte 255 stops one step short of pi.
    EXPECT_EQ(M::byteToAngle(0), -pi);
    EXPECT_NEAR(M::byteToAngle(128), 0.0f, 1e-6f);
    EXPECT_NEAR(M::byteToAngle(255), pi - 0.024543691f, 1e-6f);

    struct Case {
        const char* what;
        float angle;
        int byte;
    };
    // The angle is turned into (angle + pi) / step, rounded and held within 0 to 255. For 3.14
    // that is about 255.94, which rounds to 256 and is clamped to 255 instead of wrapping to 0.
    const Case cases[] = {
        {"-pi", -pi, 0},
        {"0", 0, 128},
        {"3.14 clamps", 3.14f, 255},
        {"pi clamps", pi, 255},
        {"below -pi clamps", -3.5f, 0},
        {"far above", 100, 255},
        {"-inf", -inf, 0},
        {"NaN", nan, 0},
        // Exact halves go to the even neighbour.
        {"100.5 steps", -0.674951792f, 100},
        {"127.5 steps", -0.0122721195f, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(M::angleToByte(c.angle)), c.byte) << c.what;

    // Every code must survive the round trip. The counter is an int because a uint8_t could never
    // reach 256 and the loop would not end; the casts to int make failures print numbers and not
    // characters.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(int(M::angleToByte(M::byteToAngle(std::uint8_t(b)))), b) << b;
}

TEST(Math, WrapAngle) {
    const float belowPi = std::nextafter(pi, 0.0f);
    struct Case {
        const char* what;
        float a;
        float expected;
        float tolerance;
    };
    // The nearest whole number of turns is taken off: 100 / (2 * pi) is about 15.9, so 16 turns go
    // and about -0.53 is left. The range includes -pi but not pi.
    const Case cases[] = {
        {"zero", 0, 0, 0},
        {"-pi unchanged", -pi, -pi, 0},
        {"just below pi unchanged", belowPi, belowPi, 0},
        {"pi wraps to -pi", pi, -pi, 1e-6f},
        {"7", 7, 7 - 2 * pi, 1e-5f},
        {"-7", -7, -7 + 2 * pi, 1e-5f},
        {"3 pi", 3 * pi, -pi, 2e-6f},
        {"100", 100, 100 - 16 * 2 * pi, 1e-5f},
        {"-100", -100, -100 + 16 * 2 * pi, 1e-5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(M::wrapAngle(c.a), c.expected, c.tolerance) << c.what;

    // The formula's constants land within a few ulps of [-pi, pi).
    for (float a = -50; a < 50; a += 0.37f) {
        const float w = M::wrapAngle(a);
        EXPECT_GE(w, -pi - 2e-6f) << a;
        EXPECT_LT(w, pi) << a;
    }

    // Wrapping comes before packing: 2 * pi becomes 0 and so byte 128, and -pi / 2 - 2 * pi
    // becomes -pi / 2, a quarter of the range, byte 64. pi wraps to -pi and gives 0, where plain
    // angleToByte clamps it to 255.
    EXPECT_EQ(int(M::wrappedAngleToByte(2 * pi)), 128);
    EXPECT_EQ(int(M::wrappedAngleToByte(-pi / 2 - 2 * pi)), 64);
    EXPECT_EQ(int(M::wrappedAngleToByte(pi)), 0);
}

TEST(Math, Heading) {
    struct Case {
        Vector3 v;
        float heading;
    };
    // The heading is atan2(-x, -z), 0 along -Z and growing towards -X. For (-2, 5, -2) it is
    // atan2(2, 2) = pi / 4. Straight along +Z the sign of a zero x decides between -pi and pi.
    const Case cases[] = {
        {Vector3(0, 0, -1), 0},      {Vector3(-1, 0, 0), pi / 2},
        {Vector3(1, 0, 0), -pi / 2}, {Vector3(0, 0, 1), -pi},       // atan2(-0, -1): negating x = 0 gives -0
        {Vector3(-0.0f, 0, 1), pi},  {Vector3(-2, 5, -2), pi / 4},  // y does not count
    };
    for (const Case& c : cases)
        EXPECT_NEAR(M::heading(c.v), c.heading, 1e-6f) << str(c.v);
}

TEST(Math, YawAndPitch) {
    // Starting from 1 proves that both outputs are written, since the identity must set them to 0.
    float yaw = 1;
    float pitch = 1;
    M::getYawPitch(Matrix3::identity(), yaw, pitch);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);

    // Yaws stay inside (-pi, pi) and pitches inside a quarter turn either way, where one frame has
    // one pair of angles; 1.5 comes close to the vertical limit of about 1.571.
    for (float y : {-3.0f, -1.2f, 0.0f, 0.4f, 2.9f}) {
        for (float p : {-1.4f, -0.3f, 0.0f, 0.7f, 1.5f}) {
            const CoordinateFrame f = yawPitchFrame(y, p, Vector3(1, 2, 3));
            EXPECT_EQ(f.translation, Vector3(1, 2, 3));
            M::getYawPitch(f.rotation, yaw, pitch);
            EXPECT_NEAR(yaw, y, 1e-5f) << y << " " << p;
            EXPECT_NEAR(pitch, p, 1e-5f) << y << " " << p;
        }
    }

    // cos(pitch) is taken as sqrt(1 - sin^2): a pitch past the vertical
    // folds back instead of turning the yaw round.
    M::getYawPitch(yawPitchFrame(0, pi - 0.3f).rotation, yaw, pitch);
    // sin(pi - 0.3) equals sin(0.3), and the root gives +0.955 where the true cosine is -0.955.
    // The frame is thus that of pitch 0.3 with yaw 0.
    EXPECT_NEAR(yaw, 0.0f, 1e-5f);
    EXPECT_NEAR(pitch, 0.3f, 1e-5f);

    // A look whose y was rounded past 1 still has a pitch.
    Matrix3 up = Matrix3::identity();
    // The look direction is the negated third column, here y just above 1. Without a clamp asin
    // would return NaN for it.
    up.setColumn(2, Vector3(0, -1.0000001f, 0));
    M::getYawPitch(up, yaw, pitch);
    EXPECT_EQ(pitch, pi / 2);
}

TEST(Math, LevelFrame) {
    const CoordinateFrame f = yawPitchFrame(1.0f, -0.5f, Vector3(4, 5, 6));
    const CoordinateFrame level = M::levelFrame(f);
    EXPECT_EQ(level.translation, f.translation);
    float yaw;
    float pitch;
    M::getYawPitch(level.rotation, yaw, pitch);
    EXPECT_NEAR(yaw, 1.0f, 1e-6f);
    EXPECT_NEAR(pitch, 0.0f, 1e-6f);
    // An up axis with y = 1 points straight up, so the frame has no roll either, which yaw and
    // pitch alone would not show.
    EXPECT_NEAR(level.rotation.getColumn(1).y, 1.0f, 1e-6f);
}

TEST(Math, YawQuarter) {
    struct Case {
        float yaw;
        int quarter;
    };
    // Quarters are a quarter turn wide and centred on multiples of pi / 2, so the borders are at
    // about 0.785 and 2.356 on either side. 0.7 is still 0 and 0.8 is 1; -2.3 is 3 and -2.4 is 2.
    // Negative yaws count on from the far side, which makes -pi / 2 quarter 3.
    const Case cases[] = {
        {0, 0},    {0.7f, 0},  {-0.7f, 0}, {0.8f, 1},  {pi / 2, 1},  {2.3f, 1},  {2.4f, 2},
        {3.1f, 2}, {-3.1f, 2}, {-2.4f, 2}, {-2.3f, 3}, {-pi / 2, 3}, {-0.8f, 3},
    };
    // The pitch of 0.2 is there to show that looking up does not move the quarter borders.
    for (const Case& c : cases)
        EXPECT_EQ(M::yawQuarter(yawPitchFrame(c.yaw, 0.2f).rotation), c.quarter) << c.yaw;
}

TEST(Math, NudgeLook) {
    CoordinateFrame f(Vector3(1, 1, 1));
    M::nudgeLook(f, 0.1f);
    expectNear(f.lookVector(), Vector3(-0.1f, 0, -1).direction(), 1e-6f, "level look");
    EXPECT_EQ(f.translation, Vector3(1, 1, 1));

    CoordinateFrame g;
    g.lookAtUpY(Vector3(0, 0.6f, -0.8f));
    // The offset is 0.5 * (-0.8, 0.6, 0): x takes its share from the look's z and y from the
    // look's own y. A raised look is therefore lifted further as well as turned, while the level
    // one above keeps y = 0.
    M::nudgeLook(g, 0.5f);
    expectNear(g.lookVector(), Vector3(-0.4f, 0.9f, -0.8f).direction(), 1e-6f, "raised look");
}

TEST(Math, PolarAngle) {
    struct Case {
        Vector2 v;
        float angle;
    };
    // acos(x / length) covers the upper half, and a negative y takes it from a whole turn. (3, 4)
    // gives acos(0.6) and (3, -4) gives 2 * pi - acos(0.6). Length does not matter, as (10, 0)
    // shows.
    const Case cases[] = {
        {Vector2(1, 0), 0},
        {Vector2(10, 0), 0},
        {Vector2(0, 1), pi / 2},
        {Vector2(-1, 0), pi},
        {Vector2(0, -1), 6.2831855f - pi / 2},
        {Vector2(3, 4), std::acos(0.6f)},
        {Vector2(3, -4), 6.2831855f - std::acos(0.6f)},
        // A hair below the axis is a whole turn, not 0.
        {Vector2(1, -1e-8f), 6.2831855f},
        // No direction: acos(0).
        {Vector2(0, 0), pi / 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(M::polarAngle(c.v), c.angle, 1e-6f) << c.v.x << ", " << c.v.y;
}

TEST(Math, AngleBetweenAndElevation) {
    const Vector3 x(1, 0, 0);
    struct Case {
        const char* what;
        Vector3 a, b;
        float angle;
    };
    // The inputs are taken to be unit vectors, so the dot product is the cosine. Rounding can push
    // it just past 1 or -1, where acos would give NaN, so it has to be clamped first.
    const Case cases[] = {
        {"same", x, x, 0},
        {"dot rounded past 1", x, Vector3(1.0000001f, 0, 0), 0},
        {"opposite", x, -x, pi},
        {"dot rounded past -1", x, Vector3(-1.0000001f, 0, 0), pi},
        {"perpendicular", x, Vector3(0, 0, 1), pi / 2},
        {"60 degrees", x, Vector3(0.5f, 0.8660254f, 0), pi / 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(M::angleBetween(c.a, c.b), c.angle, 1e-6f) << c.what;

    struct Elev {
        float y;
        float angle;
    };
    // The angle comes from y alone, as asin(y) with y clamped to [-1, 1]. The x of 0.1 passed
    // below must not count: y = 0.5 gives pi / 6 without normalizing the vector.
    const Elev elevs[] = {{1, pi / 2}, {1.0000001f, pi / 2}, {-1, -pi / 2}, {-1.5f, -pi / 2}, {0.5f, pi / 6}, {0, 0}};
    for (const Elev& e : elevs)
        EXPECT_NEAR(M::elevation(Vector3(0.1f, e.y, 0)), e.angle, 1e-6f) << e.y;
}

TEST(Math, LaunchAngle) {
    // Out of reach: the 45 degree shot.
    EXPECT_EQ(M::launchAngle(5, 100, 0, 9.8f), pi / 4);
    // At speed 5 the shot climbs at most 25 / 19.6, about 1.3, so a height of 100 is out of reach.
    // The negative gravity checks that its magnitude is used.
    EXPECT_EQ(M::launchAngle(5, 1, 100, -9.8f), pi / 4);
    // At exactly the longest range q is 0: also 45 degrees.
    EXPECT_EQ(M::launchAngle(10, 10, 0, 10), pi / 4);

    struct Case {
        float v, x, y, g;
    };
    const Case cases[] = {{20, 10, 0, 10}, {20, 10, 0, -10}, {30, 40, 5, 9.8f}, {30, 40, -10, 9.8f}};
    for (const Case& c : cases) {
        const float a = M::launchAngle(c.v, c.x, c.y, c.g);
        // The lower of the two trajectories through the target.
        EXPECT_LT(a, pi / 4) << c.v << " " << c.x << " " << c.y;
        const float g = std::fabs(c.g);
        const float cosA = std::cos(a);
        // Puts the angle back into the trajectory equation, so the test does not repeat the
        // solver's formula. In the first row a is about 0.126, and the height at x = 10 is 1.270 -
        // 1.270 = 0, the target's y.
        const float height = c.x * std::tan(a) - g * c.x * c.x / (2 * c.v * c.v * cosA * cosA);
        EXPECT_NEAR(height, c.y, 1e-3f) << c.v << " " << c.x << " " << c.y;
    }
    // Straight up and the launch point itself give an answer, not NaN.
    EXPECT_NEAR(M::launchAngle(20, 0, 5, 10), pi / 2, 1e-6f);
    EXPECT_FALSE(std::isnan(M::launchAngle(20, 0, 0, 10)));
}

// Vectors, grids and rays --------------------------------------------------

TEST(Math, ComponentHelpers) {
    EXPECT_EQ(M::abs(Vector3(-1, 2, -0.5f)), Vector3(1, 2, 0.5f));
    struct Case {
        Vector3 v, sorted;
        float maxAbs;
    };
    // Sorting goes by signed value and maxAbs by magnitude. In (1, -7, 3) the same component, -7,
    // therefore comes first in order and also supplies the 7.
    const Case cases[] = {
        {Vector3(3, 1, 2), Vector3(1, 2, 3), 3}, {Vector3(-1, -5, 0), Vector3(-5, -1, 0), 5},
        {Vector3(2, 2, 1), Vector3(1, 2, 2), 2}, {Vector3(1, -7, 3), Vector3(-7, 1, 3), 7},
        {Vector3(9, 8, 7), Vector3(7, 8, 9), 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::sortComponents(c.v), c.sorted) << str(c.v);
        EXPECT_EQ(M::maxAbsComponent(c.v), c.maxAbs) << str(c.v);
    }
}

TEST(Math, ToGrid) {
    struct Case {
        const char* what;
        Vector3 v, grid, expected;
    };
    // Each component becomes round(v / step) * step, with halves to even. -0.26 / 0.2 = -1.3 gives
    // -1 step, and 0.31 / 0.2 = 1.55 gives 2. A step of 0 must bypass the division. 3e9 exceeds a
    // 32-bit int, but floats of that size are whole already and must come back unchanged.
    const Case cases[] = {
        {"unit grid, halves to even", Vector3(0.5f, 1.5f, -0.26f), Vector3(1, 1, 1), Vector3(0, 2, 0)},
        {"more halves", Vector3(2.5f, -2.5f, 3.5f), Vector3(1, 1, 1), Vector3(2, -2, 4)},
        {"grid 0.2", Vector3(-0.26f, 0.31f, 1), Vector3(0.2f, 0.2f, 0.2f), Vector3(-0.2f, 0.4f, 1)},
        {"drag grid", Vector3(1.26f, 0.26f, -2.6f), Vector3(1, 0.1f, 1), Vector3(1, 3 * 0.1f, -3)},
        {"zero step leaves the axis", Vector3(1.3f, 2.7f, -5.2f), Vector3(0, 1, 0), Vector3(1.3f, 3, -5.2f)},
        {"beyond the int range", Vector3(3e9f, -5e12f, 0), Vector3(1, 1, 1), Vector3(3e9f, -5e12f, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::toGrid(c.v, c.grid), c.expected) << c.what << ": " << str(M::toGrid(c.v, c.grid));

    // Counts of steps are whole numbers: no negative zero.
    const Vector3 snapped = M::toGrid(Vector3(-0.26f, -0.4f, 0.5f), 1.0f);
    // -0.26 and -0.4 would round to -0 in floating point. Vector equality would accept that, so
    // the bits are compared.
    EXPECT_TRUE(sameBits(snapped, Vector3(0, 0, 0))) << str(snapped);
    // 7.7f / 0.2f rounds below 38.5; 0.5 / 0.2 is 2.5 exactly and goes to 2.
    EXPECT_EQ(M::toGrid(Vector3(-0.26f, 7.7f, 0.5f), 0.2f), Vector3(-0.2f, 38 * 0.2f, 2 * 0.2f));
}

TEST(Math, SnapToGrid) {
    const CoordinateFrame f(aboutY(80), Vector3(1.4f, 0.26f, -0.6f));
    // The rotation is snapped to axes and the position to the grid independently. The three axes
    // have steps of their own here: 1.4 goes to 1, 0.26 / 0.1 = 2.6 to 3 steps, and -0.6 to -1.
    const CoordinateFrame drag = M::snapToGrid(f, Vector3(1, 0.1f, 1));
    EXPECT_EQ(drag.rotation, M::quarterTurnY());
    EXPECT_EQ(drag.translation, Vector3(1, 3 * 0.1f, -1));
    const CoordinateFrame half = M::snapToGrid(f, 0.5f);
    EXPECT_EQ(half.rotation, M::quarterTurnY());
    // One step of 0.5 for the three axes: 1.4 / 0.5 = 2.8 gives 3 steps, 0.52 gives 1 and -1.2
    // gives -1.
    EXPECT_EQ(half.translation, Vector3(1.5f, 0.5f, -0.5f));
}

TEST(Math, ClosestPointToLine) {
    // Normalizes the direction, so that rows can give simple ones such as (1, 1, 0).
    const auto ray = [](const Vector3& o, const Vector3& d) { return Ray::fromOriginAndDirection(o, d.direction()); };
    struct Case {
        const char* what;
        Ray a, b;
        Vector3 expected;
    };
    // The result lies on the first line, not halfway between the two. Both rays count as endless
    // lines, so a point at x = -4 behind the origin is accepted. Directions about 0.001 radians
    // apart are treated as parallel, which avoids dividing by a value close to zero.
    const Case cases[] = {
        {"perpendicular", ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), ray(Vector3(5, 3, 0), Vector3(0, 0, 1)),
         Vector3(5, 0, 0)},
        {"skew", ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), ray(Vector3(2, 0, 4), Vector3(0, 1, 0)), Vector3(2, 0, 0)},
        {"oblique", ray(Vector3(-3, 0, 0), Vector3(1, 0, 0)), ray(Vector3(0, 0, 3), Vector3(1, 1, 0)),
         Vector3(0, 0, 0)},
        {"behind the origin", ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), ray(Vector3(-4, 1, 0), Vector3(0, 0, 1)),
         Vector3(-4, 0, 0)},
        {"parallel gives the origin", ray(Vector3(1, 2, 3), Vector3(0, 1, 0)), ray(Vector3(5, 0, 0), Vector3(0, -1, 0)),
         Vector3(1, 2, 3)},
        {"nearly parallel gives the origin", ray(Vector3(1, 2, 3), Vector3(0, 1, 0)),
         ray(Vector3(5, 0, 0), Vector3(0.001f, 1, 0)), Vector3(1, 2, 3)},
    };
    for (const Case& c : cases)
        expectNear(M::closestPointToLine(c.a, c.b), c.expected, 1e-5f, c.what);
}

TEST(Math, IntersectRayPlane) {
    const Plane ground;  // y = 0, normal up
    struct Case {
        const char* what;
        Vector3 origin, direction;
        bool hit;
        Vector3 point;
    };
    // For y = 0 the distance along the ray is t = -origin.y / direction.y. From (0, 4, 0) along
    // (1, -1, 0) t is 4 and the point is (4, 0, 0). The direction need not have unit length. A
    // start on the plane counts as a hit when heading down but not when heading up.
    const Case cases[] = {
        {"from above, down", Vector3(2, 5, 1), Vector3(0, -3, 0), true, Vector3(2, 0, 1)},
        {"from above, slanted", Vector3(0, 4, 0), Vector3(1, -1, 0), true, Vector3(4, 0, 0)},
        {"from below, up", Vector3(0, -5, 0), Vector3(0, 1, 0), true, Vector3(0, 0, 0)},
        {"from above, up", Vector3(0, 5, 0), Vector3(0, 1, 0), false, Vector3::inf()},
        {"from below, down", Vector3(0, -5, 0), Vector3(0, -1, 0), false, Vector3::inf()},
        {"parallel", Vector3(0, 5, 0), Vector3(1, 0, 0), false, Vector3::inf()},
        {"on the plane, down", Vector3(3, 0, 0), Vector3(0, -1, 0), true, Vector3(3, 0, 0)},
        {"on the plane, up", Vector3(3, 0, 0), Vector3(0, 1, 0), false, Vector3::inf()},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so that a miss has to overwrite the point with infinity and
        // cannot just leave it alone.
        Vector3 p(9, 9, 9);
        EXPECT_EQ(M::intersectRayPlane(Ray::fromOriginAndDirection(c.origin, c.direction), ground, p), c.hit) << c.what;
        if (c.hit)
            expectNear(p, c.point, 1e-6f, c.what);
        else
            EXPECT_EQ(p, Vector3::inf()) << c.what;
    }
}

TEST(Math, FillIndexRuns) {
    struct Case {
        const char* what;
        int count, first, runLength, gap;
        std::vector<int> expected;
    };
    // After runLength consecutive numbers the next one is moved on by gap: 10, 11, 12 is followed
    // by 13 + 2 = 15. A gap of -1 steps back, so 0, 1 is followed by 2 - 1 = 1, which repeats a
    // number.
    const Case cases[] = {
        {"no gap", 5, 0, 2, 0, {0, 1, 2, 3, 4}},
        {"runs of three, skip two", 7, 10, 3, 2, {10, 11, 12, 15, 16, 17, 20}},
        {"runs of one", 3, -1, 1, 1, {-1, 1, 3}},
        {"negative gap", 4, 0, 2, -1, {0, 1, 1, 2}},
        {"zero run length is one run", 4, 0, 0, 5, {0, 1, 2, 3}},
        {"empty", 0, 5, 2, 2, {}},
        {"negative count empties", -3, 5, 2, 2, {}},
    };
    for (const Case& c : cases) {
        V3D::Array<int> a;
        // Twelve stale entries are more than any row produces, so the check fails if the function
        // appends to old contents or does not shrink the array.
        for (int i = 0; i < 12; ++i)
            a.append(99);
        M::fillIndexRuns(a, c.count, c.first, c.runLength, c.gap);
        std::vector<int> got(a.getCArray(), a.getCArray() + a.size());
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

}  // namespace

namespace {

// Face rotations -----------------------------------------------------------

TEST(Math, FaceRotationsTurnZOntoTheFaceNormal) {
    // Three different magnitudes, so that a swapped or negated component shows in the result.
    const Vector3 v(1, 2, 3);
    struct Case {
        NormalId face;
        Vector3 rotated;
    } cases[] = {
        {VNT::FaceRight, Vector3(3, 2, -1)}, {VNT::FaceTop, Vector3(-1, 3, 2)},    {VNT::FaceBack, Vector3(1, 2, 3)},
        {VNT::FaceLeft, Vector3(-3, 2, 1)},  {VNT::FaceBottom, Vector3(1, -3, 2)}, {VNT::FaceFront, Vector3(-1, 2, -3)},
    };
    for (const Case& c : cases) {
        // The direct form and the matrix must agree for the six faces. For Right, z moves to x and
        // x to -z, so (1, 2, 3) becomes (3, 2, -1) both ways.
        EXPECT_EQ(VNT::normalIdRotate(v, c.face), c.rotated) << c.face;
        const Matrix3& m = VNT::normalIdToMatrix3(c.face);
        EXPECT_EQ(m.getColumn(2), VNT::normalIdToVector3(c.face)) << c.face;
        EXPECT_EQ(m * v, c.rotated) << c.face;
        // A determinant of +1 rules out a mirrored matrix, which could still have the right third
        // column.
        EXPECT_EQ(det(m), 1.0f) << c.face;
        EXPECT_EQ(&VNT::normalIdToMatrix3(c.face), &m) << c.face;
    }
    // FaceNone has no normal to turn to. The direct form then returns the fixed vector (1, 0, 0),
    // whatever v is, while the matrix is the identity and would keep v, so the two forms are not
    // interchangeable here.
    EXPECT_EQ(VNT::normalIdRotate(v, VNT::FaceNone), Vector3(1, 0, 0));
    EXPECT_EQ(VNT::normalIdToMatrix3(VNT::FaceNone), Matrix3::identity());
}

}  // namespace
