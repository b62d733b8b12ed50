/*
 * Switches the scene manager's sky box on, over to another material and off, and checks the nodes,
 * plane entities and sky object it builds, then makes a scene manager through its factory. A
 * material has to be created under its name before setSkyBox can enable it.
 */
#include "EngineFixture.h"
#include "Rendering/scenegraph/SkyBoxMaterial.h"
#include "Rendering/scenegraph/VntSceneManager.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

namespace {

const std::string skyFolder = std::string(VANTOR_CONTENT_FOLDER) + "/sky/";

class VntSceneManagerTest : public sgt::EngineTest {};

TEST_F(VntSceneManagerTest, FirstSkyBoxBuildsNodesPlanesAndTheSky) {
    Ogre::VntSceneManager& sm = *start().sceneManager;
    Ogre::createSkyBoxMaterial("plainA", skyFolder, "null_plainsky512", ".jpg");
    sm.mSkyFolder = skyFolder;
    sm.setSkyBox(true, "plainA", 3000);
    ASSERT_TRUE(sm.mSky);
    EXPECT_TRUE(sm.isSkyBoxEnabled());
    EXPECT_EQ(sm.skyBoxDistance(), 3000);
    ASSERT_TRUE(sm.hasSceneNode("SkyBoxNode"));
    ASSERT_TRUE(sm.hasSceneNode("SkyBoxTBNode"));
    Ogre::SceneNode* tb = sm.getSceneNode("SkyBoxTBNode");
    EXPECT_TRUE(
        tb->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.01f)));
    // Planes 0 to 3 hang on the main node, 4 and 5 on the turned one. Each plane has a material
    // named after itself, not after the one passed in.
    for (int i = 0; i < 6; ++i) {
        const std::string name = sm.getName() + "SkyBoxPlane" + std::to_string(i);
        ASSERT_TRUE(sm.hasEntity(name)) << name;
        Ogre::Entity* e = sm.getEntity(name);
        EXPECT_EQ(e->getParentSceneNode()->getName(), i < 4 ? "SkyBoxNode" : "SkyBoxTBNode") << name;
        EXPECT_FALSE(e->getCastShadows());
        EXPECT_EQ(e->getSubEntity(0)->getMaterial()->getName(), name);
    }

    // Another material: the same sky, the planes made again, the nodes kept.
    Ogre::createSkyBoxMaterial("plainB", skyFolder, "null_plainsky512", ".jpg");
    // Holding a shared pointer keeps the old sky alive, so a new one could not turn up at the same
    // address and pass the comparison.
    const std::shared_ptr<Ogre::VntSky> sky = sm.mSky;
    Ogre::SceneNode* node = sm.getSkyBoxNode();
    sm.setSkyBox(true, "plainB", 4000);
    EXPECT_EQ(sm.mSky, sky);
    EXPECT_EQ(sm.getSkyBoxNode(), node);
    // Counts of 4 and 2 show that the old planes were detached; had the new ones just been added,
    // they would be 8 and 4.
    EXPECT_EQ(node->numAttachedObjects(), 4u);
    EXPECT_EQ(sm.mSkyBoxTopBottomNode->numAttachedObjects(), 2u);

    // A failed call must leave the state of the plainB call in place, including its distance of
    // 4000.
    EXPECT_THROW(sm.setSkyBox(true, "no such material"), Ogre::InvalidParametersException);
    EXPECT_TRUE(sm.isSkyBoxEnabled());
    EXPECT_EQ(sm.skyBoxDistance(), 4000);
}

TEST_F(VntSceneManagerTest, DisabledSkyBoxBuildsNothing) {
    Ogre::VntSceneManager& sm = *start().sceneManager;
    // The material name is not looked up when disabling, so it need not exist, but the distance is
    // still stored.
    sm.setSkyBox(false, "whatever", 1234);
    EXPECT_FALSE(sm.mSky);
    EXPECT_FALSE(sm.hasSceneNode("SkyBoxNode"));
    EXPECT_FALSE(sm.isSkyBoxEnabled());
    EXPECT_EQ(sm.skyBoxDistance(), 1234);
}

TEST_F(VntSceneManagerTest, FactoryTypeName) {
    Ogre::VntSceneManagerFactory factory;
    EXPECT_EQ(factory.getMetaData().typeName, "VntSceneManager");
    EXPECT_FALSE(factory.getMetaData().worldGeometrySupported);
    Ogre::SceneManager* sm = factory.createInstance("factoryMade");
    EXPECT_EQ(sm->getTypeName(), "VntSceneManager");
    factory.destroyInstance(sm);
}

}  // namespace
