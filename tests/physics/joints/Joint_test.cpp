#include "physics/joints/Joint.h"

#include "physics/geometry/Geometry.h"
#include "physics/Primitive.h"
#include "V3D/Math.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace VNT {
namespace {

bool sameBits(const V3D::CoordinateFrame& a, const V3D::CoordinateFrame& b) {
    return std::memcmp(&a.rotation, &b.rotation, sizeof(a.rotation)) == 0 &&
           std::memcmp(&a.translation, &b.translation, sizeof(a.translation)) == 0;
}

// A ground joint keeps no frames of its own (both are the identity); a joint
// made with frames keeps them snapped; setting a frame stores exactly it and
// leaves the other as it was, also on a joint that had no frames.
TEST(Joint, FramesAsMadeAndAsSet) {
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    const V3D::CoordinateFrame identity;
    const V3D::CoordinateFrame moved(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.3f),
                                     V3D::Vector3(1.23f, -4.5f, 0.07f));
    const V3D::CoordinateFrame nearGrid(V3D::Vector3(0.98f, 2.04f, -3.0f));
    const V3D::CoordinateFrame onGrid = Math::snapToGrid(nearGrid, 0.1f);
    ASSERT_FALSE(sameBits(onGrid, nearGrid));
    struct Case {
        const char* name;
        std::function<Joint*()> make;
        int setIndex;  // -1: none
        V3D::CoordinateFrame frame0, frame1;
    } cases[] = {
        {"free ground joint", [&] { return new FreeJoint(&a); }, -1, identity, identity},
        {"anchor ground joint", [&] { return new AnchorJoint(&a); }, -1, identity, identity},
        {"made with frames", [&] { return new Joint(&a, &b, nearGrid, identity); }, -1, onGrid, identity},
        {"frame 1 set on a ground joint", [&] { return new FreeJoint(&a); }, 1, identity, moved},
        {"frame 0 set on a made joint", [&] { return new Joint(&a, &b, identity, nearGrid); }, 0, moved, onGrid},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Joint> j(c.make());
        if (c.setIndex >= 0)
            j->setCoordinateFrame(c.setIndex, moved);
        EXPECT_TRUE(sameBits(j->getCoordinateFrame(0), c.frame0)) << c.name;
        EXPECT_TRUE(sameBits(j->getCoordinateFrame(1), c.frame1)) << c.name;
        const V3D::CoordinateFrame expected = c.frame0 * c.frame1.inverse();
        EXPECT_TRUE(sameBits(j->childFrameInParent(&a, &b), expected)) << c.name;
    }
}

}  // namespace
}  // namespace VNT
