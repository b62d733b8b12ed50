#include "world/interfaces/DrawAdorn.h"

#include "V3D/Math.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

void expectNear(const V3D::Vector3& expected, const V3D::Vector3& actual, const std::string& what) {
    EXPECT_LT((expected - actual).length(), 1e-5f) << what << ": " << actual.x << " " << actual.y << " "
                                                   << actual.z;
}

TEST(DrawAdorn, AFaceCylinderLiesAlongTheFacesNormalOfTheFrame) {
    // A frame turned about a slanted axis, so that no two faces share an
    // axis by accident.
    const V3D::CoordinateFrame frame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 2, 3).direction(), 0.7f),
                                     V3D::Vector3(5, -2, 9));
    for (int f = FaceRight; f <= FaceFront; ++f) {
        const NormalId face = static_cast<NormalId>(f);
        const std::string name = "face " + std::to_string(f);
        RecordingAdorn adorn;
        DrawAdorn::faceCylinder(&adorn, frame, face, 1.5f, 0.25f, V3D::Color3(0.2f, 0.4f, 0.6f));
        ASSERT_EQ(1u, adorn.cylinders.size()) << name;
        const RecordingAdorn::Cylinder& c = adorn.cylinders[0];
        EXPECT_EQ(0.25f, c.radius) << name;
        EXPECT_EQ(1.5f, c.length) << name;
        EXPECT_EQ(V3D::Color4(0.2f, 0.4f, 0.6f, 1.0f), c.color) << name << ": opaque";
        EXPECT_EQ(frame.translation, c.frame.translation) << name << ": centred on the frame's origin";
        // The cylinder's axis is x of the frame it is drawn in.
        expectNear(frame.rotation * normalIdToVector3(face), c.frame.rotation.getColumn(0), name + " axis");
        // Still a rotation: right-handed and orthonormal.
        expectNear(c.frame.rotation.getColumn(2),
                   c.frame.rotation.getColumn(0).cross(c.frame.rotation.getColumn(1)), name + " handedness");
    }
}

}  // namespace
