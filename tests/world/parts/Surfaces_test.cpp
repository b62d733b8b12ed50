/*
 * Checks the block of six surface handles that a part owns, reached through getSurfaces. Handles
 * fetched from the block and from the part must be the same objects, so a write through either one
 * shows on the part. The static descriptor lookups and the upright rule are tried again through
 * this block.
 */
#include "world/parts/Surfaces.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

TEST(Surfaces, EachFaceHasItsHandleAndOtherValuesGiveTop) {
    auto part = make<PartInstance>();
    Surfaces& surfaces = part->getSurfaces();
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(face, surfaces.surface(face).getFace()) << face;
        EXPECT_EQ(part.get(), surfaces.surface(face).getPart()) << face;
        // Addresses are compared, so an equal copy would not pass: both routes must return a
        // reference to the same handle.
        EXPECT_EQ(&surfaces.surface(face), &part->getSurface(static_cast<NormalId>(face))) << face;
    }
    for (int other : {6, -1, 100})
        EXPECT_EQ(&surfaces.surface(FaceTop), &surfaces.surface(other)) << other;
    // A write through the block reaches the part.
    surfaces.surface(FaceLeft).setSurfaceType(HINGE);
    // The write went through the block, and the part itself must report it.
    EXPECT_EQ(HINGE, part->getSurfaceType(FaceLeft));
}

TEST(Surfaces, UprightRuleAndDescriptorsThroughTheBlock) {
    auto part = make<PartInstance>();
    const Surfaces& surfaces = part->getSurfaces();
    EXPECT_TRUE(surfaces.hasInletBottomAndSmoothSides());
    part->getSurface(FaceTop).setSurfaceType(WELD);
    EXPECT_TRUE(surfaces.hasInletBottomAndSmoothSides());
    part->getSurface(FaceBack).setSurfaceType(GLUE);
    EXPECT_FALSE(surfaces.hasInletBottomAndSmoothSides());
    // The back is made smooth again first, so the bottom is the only face left that can break the
    // rule.
    part->getSurface(FaceBack).setSurfaceType(SMOOTH);
    part->getSurface(FaceBottom).setSurfaceType(SMOOTH);
    EXPECT_FALSE(surfaces.hasInletBottomAndSmoothSides());

    EXPECT_EQ("BottomSurface", Surfaces::surfaceTypeDescriptor(FaceBottom)->name.toString());
    // 9 is not a face, so the lookup gives the Top descriptor.
    EXPECT_EQ("TopSurfaceInput", Surfaces::surfaceInputDescriptor(9)->name.toString());
    EXPECT_EQ("LeftParamA", Surfaces::paramADescriptor(FaceLeft)->name.toString());
    EXPECT_EQ("FrontParamB", Surfaces::paramBDescriptor(FaceFront)->name.toString());
    EXPECT_TRUE(Surfaces::isSurfaceTypeDescriptor(Surfaces::surfaceTypeDescriptor(FaceRight)));
    EXPECT_FALSE(Surfaces::isSurfaceTypeDescriptor(Surfaces::surfaceInputDescriptor(FaceRight)));
    // Null is accepted and answers false.
    EXPECT_FALSE(Surfaces::isSurfaceTypeDescriptor(nullptr));
}

}  // namespace
