/*
 * Builds an arrow from cylinders and disks to check that passing an existing manual object appends
 * a section to it, while passing null creates one under the given name. Offset and flip are state
 * of the builder and apply to the calls that follow until they are changed.
 */
#include "EngineFixture.h"
#include "Rendering/scenegraph/ShapeBuilder.h"
#include "Rendering/scenegraph/VntSceneManager.h"

#include <OgreManualObject.h>

namespace {

class ShapeBuilderTest : public sgt::EngineTest {};

TEST_F(ShapeBuilderTest, AdornmentMeshesIntoOneManualObject) {
    Ogre::VntSceneManager& sm = *start().sceneManager;
    Ogre::ShapeBuilder b;
    Ogre::ManualObject* arrow = b.buildCylinder(&sm, "arrow", nullptr, 0.05f, 0.05f, 1, 12, 1);
    ASSERT_NE(arrow, nullptr);
    b.setOffset(Ogre::Vector3(0, 0, 1));
    EXPECT_EQ(b.buildCylinder(&sm, "ignored", arrow, 0.15f, 0, 0.3f, 12, 1), arrow);
    b.flip = true;
    EXPECT_EQ(b.buildDisk(&sm, "ignored", arrow, 0, 0.15f, 12, 1), arrow);
    b.setOffset(Ogre::Vector3(0, 0, 0));
    EXPECT_EQ(b.buildDisk(&sm, "ignored", arrow, 0, 0.05f, 12, 1), arrow);
    EXPECT_FALSE(sm.hasManualObject("ignored"));
    ASSERT_EQ(arrow->getSections().size(), 4u);
    // A cylinder of 12 slices takes 12 * 6 = 72 vertices, a disk of 12 slices takes 12 + 2 = 14.
    EXPECT_EQ(arrow->getSections()[0]->getRenderOperation()->vertexData->vertexCount, 72u);
    EXPECT_EQ(arrow->getSections()[2]->getRenderOperation()->vertexData->vertexCount, 14u);

    // Refused arguments leave the new object with the scene manager, empty.
    EXPECT_EQ(b.buildSphere(&sm, "refused", nullptr, -1, 8, 8), nullptr);
    ASSERT_TRUE(sm.hasManualObject("refused"));
    EXPECT_TRUE(sm.getManualObject("refused")->getSections().empty());
}

}  // namespace
