/*
 * Checks when and where sparkles are drawn, using the frames that render3dAdorn leaves in a
 * RecordingAdorn. A single effect goes through its states in order: without a parent, on a rotated
 * part, after the part moves, and disabled. The recorder is never cleared, so later counts include
 * earlier draws.
 */
#include "world/effects/Sparkles.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/RecordingAdorn.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

TEST(Sparkles, DrawnAtItsPartsPositionWithoutItsRotationWhileEnabled) {
    auto sparkles = make<Sparkles>();
    EXPECT_EQ("Sparkles", sparkles->getName());
    EXPECT_TRUE(sparkles->isEnabled());
    auto model = make<ModelInstance>();
    auto part = make<PartInstance>();
    EXPECT_FALSE(sparkles->askSetParent(model.get()));
    EXPECT_TRUE(sparkles->askSetParent(part.get()));

    RecordingAdorn adorn;
    sparkles->render3dAdorn(&adorn);  // no part: nothing
    EXPECT_TRUE(adorn.sparkleFrames.empty());

    part->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.7f), V3D::Vector3(3, 4, 5)));
    sparkles->setParent(part.get());
    sparkles->render3dAdorn(&adorn);
    ASSERT_EQ(1u, adorn.sparkleFrames.size());
    // The part is turned by 0.7 radians about y, yet the recorded rotation is the identity: only
    // the position is taken over.
    EXPECT_EQ(V3D::CoordinateFrame(V3D::Matrix3::identity(), V3D::Vector3(3, 4, 5)), adorn.sparkleFrames[0]);
    // The effect follows the part.
    part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(-1, 0, 2)));
    sparkles->render3dAdorn(&adorn);
    EXPECT_EQ(V3D::Vector3(-1, 0, 2), adorn.sparkleFrames.back().translation);

    const Reflection::PropertyDescriptor* enabled = *Sparkles::classDescriptor().properties.findDescriptor("Enabled");
    enabled->setValue(sparkles.get(), Reflection::Value(false));
    sparkles->render3dAdorn(&adorn);
    // Still the two frames from the enabled draws; the disabled call added none.
    EXPECT_EQ(2u, adorn.sparkleFrames.size());
}

}  // namespace
