/*
 * Checks the conversions between face numbers, unit vectors and rotation matrices, and the
 * rotations that carry +Z onto a face's normal. The tests compare exactly, and the specialised
 * functions are held against the general ones, so a change to one side without the other is
 * noticed. The using lines inside the unnamed namespace also serve the tests placed after it,
 * because its names are visible in the enclosing scope.
 */
#include "V3D/Math.h"
#include "V3D/NormalId.h"

#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

namespace {

using V3D::Vector3;
using namespace VNT;
using mathtest::str;

TEST(NormalId, UnitVectorOfEachFace) {
    // The index is the face number: 0 to 2 are the positive axes, 3 to 5 the negative ones in the
    // same order, and 6 is no face.
    const Vector3 expected[7] = {Vector3(1, 0, 0),  Vector3(0, 1, 0),  Vector3(0, 0, 1), Vector3(-1, 0, 0),
                                 Vector3(0, -1, 0), Vector3(0, 0, -1), Vector3(0, 0, 0)};
    for (int face = 0; face <= 6; ++face)
        EXPECT_EQ(VNT::normalIdToVector3(NormalId(face)), expected[face]) << face;
    // Values outside the faces give the zero vector, not a stray read.
    for (int face : {-1, 7, 1000})
        EXPECT_EQ(VNT::normalIdToVector3(NormalId(face)), Vector3(0, 0, 0)) << face;
    // Each face's vector is one constant.
    EXPECT_EQ(&VNT::normalIdToVector3(VNT::FaceTop), &VNT::normalIdToVector3(VNT::FaceTop));
}

TEST(NormalId, FaceOfAVectorComparesExactlyInOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 v;
        NormalId face;
    };
    // The expected order is +x, +y, +z, then -x, -y, -z. That is why (0.5, -1, 1) gives FaceBack:
    // +1 in z is found before -1 in y. NaN equals nothing, so it falls through to FaceNone.
    const Case cases[] = {
        {Vector3(1, 0, 0), VNT::FaceRight},
        {Vector3(0, 1, 0), VNT::FaceTop},
        {Vector3(0, 0, 1), VNT::FaceBack},
        {Vector3(-1, 0, 0), VNT::FaceLeft},
        {Vector3(0, -1, 0), VNT::FaceBottom},
        {Vector3(0, 0, -1), VNT::FaceFront},
        {Vector3(0, 0.99999f, 0), VNT::FaceNone},
        {Vector3(0, 0, 0), VNT::FaceNone},
        {Vector3(nan, nan, nan), VNT::FaceNone},
        // Only the tested component is looked at, and +1 on any axis wins
        // over -1 on an earlier one.
        {Vector3(1, 1, 0), VNT::FaceRight},
        {Vector3(-1, 1, 0), VNT::FaceTop},
        {Vector3(0.5f, -1, 1), VNT::FaceBack},
        {Vector3(-1, -1, 7), VNT::FaceLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VNT::vector3ToNormalId(c.v), c.face) << str(c.v);
}

}  // namespace

TEST(NormalId, OppositeFacesAndTheZAxisFace) {
    // Opposite faces are three numbers apart: face 1 maps to 4, and face 4 back to 1.
    const NormalId expected[6] = {FaceLeft, FaceBottom, FaceFront, FaceRight, FaceTop, FaceBack};
    for (int f = 0; f < 6; ++f) {
        const NormalId face = static_cast<NormalId>(f);
        EXPECT_EQ(expected[f], normalIdOpposite(face)) << f;
        // The z axis of a face's matrix is that face's normal, so reading it back must give the
        // same face.
        EXPECT_EQ(face, normalIdOfZAxis(normalIdToMatrix3(face))) << f;
    }
}

TEST(NormalId, UnitVectorOfBuildsEachFaceAxisFromItsNumber) {
    // Only the six real faces are compared, not FaceNone.
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(normalIdToVector3(static_cast<NormalId>(f)), unitVectorOf(static_cast<NormalId>(f))) << f;
}

TEST(NormalId, FixedFaceRotationsMatchTheGeneralOne) {
    typedef V3D::Vector3 (*Fixed)(const V3D::Vector3&);
    // FaceBack is not in the table. Its normal is already +Z, the direction these rotations start
    // from.
    const struct {
        NormalId face;
        Fixed rotate;
    } cases[] = {{FaceRight, normalIdRotateRight},
                 {FaceTop, normalIdRotateTop},
                 {FaceLeft, normalIdRotateLeft},
                 {FaceBottom, normalIdRotateBottom},
                 {FaceFront, normalIdRotateFront}};
    // The first vector has three different magnitudes and mixed signs, so a swapped component or a
    // wrong sign changes the result.
    for (const V3D::Vector3& v : {V3D::Vector3(0.3f, -1.5f, 2.0f), V3D::Vector3(0, 0, 1), V3D::Vector3(-4, 7, 0)})
        for (const auto& c : cases)
            EXPECT_EQ(normalIdRotate(v, c.face), c.rotate(v)) << c.face << " " << str(v);
    // Each is the rotation that takes +Z onto its face's normal.
    for (const auto& c : cases)
        EXPECT_EQ(normalIdToVector3(c.face), c.rotate(V3D::Vector3(0, 0, 1))) << c.face;
}

TEST(NormalId, UnrotateUndoesRotate) {
    const V3D::Vector3 v(0.3f, -1.5f, 2.0f);
    for (int f = 0; f < 6; ++f) {
        const NormalId face = static_cast<NormalId>(f);
        // The comparison is exact, so rotating and unrotating may not introduce rounding.
        EXPECT_EQ(v, normalIdUnrotate(normalIdRotate(v, face), face)) << f;
        EXPECT_EQ(normalIdToVector3(face), normalIdRotate(V3D::Vector3(0, 0, 1), face)) << f;
    }
    // For the out-of-range number 9 both functions give (1, 0, 0), neither v itself nor the zero
    // vector that normalIdToVector3 returns for such numbers.
    EXPECT_EQ(V3D::Vector3(1, 0, 0), normalIdUnrotate(v, static_cast<NormalId>(9)));
    EXPECT_EQ(V3D::Vector3(1, 0, 0), normalIdRotate(v, static_cast<NormalId>(9)));
}
