// The scene-graph adorn on a started engine: meshes cached by colour,
// sub-entities pooled across frames, the quad's limits, and the pooled
// particle effects with their budget.
#include "EngineFixture.h"

#include "GLV3D/VideoMemory.h"
#include "Rendering/scenegraph/AdornVntGfx.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/VntEntity.h"
#include "Rendering/scenegraph/VntSceneManager.h"

#include "core/content/ContentProvider.h"

#include "V3D/AABox.h"
#include "V3D/LineSegment.h"
#include "V3D/Ray.h"
#include "V3D/Sphere.h"

#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <memory>

namespace {

using sgt::countOf;
using sgt::readLog;

class AdornVntGfxTest : public sgt::EngineTest {
protected:
    void TearDown() override
    {
        adorn.reset();
        VNT::setVideoMemoryOverride(-1);
        sgt::EngineTest::TearDown();
    }

    // An adorn on a new engine whose camera at (0, 0, 10) looks down -z.
    VNT::AdornVntGfx& startAdorn()
    {
        // The effects' textures come from the shipped content.
        VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
        Ogre::VisualEngine& engine = start();
        Ogre::SceneNode* eye = engine.sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 10));
        eye->attachObject(engine.camera);
        engine.camera->setNearClipDistance(0.1f);
        adorn = std::make_unique<VNT::AdornVntGfx>(&engine);
        return *adorn;
    }

    std::unique_ptr<VNT::AdornVntGfx> adorn;
};

const V3D::Color4 clear(0, 0, 0, 0);

TEST_F(AdornVntGfxTest, BoxMeshesAreKeptPerColourByte)
{
    VNT::AdornVntGfx& a = startAdorn();
    const V3D::AABox unit(V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1));
    struct Case {
        V3D::Color4 first, second;
        bool shared;
    };
    const Case cases[] = {
        {V3D::Color4(1, 0, 0, 1), V3D::Color4(0.999f, 0, 0, 1), false},
        {V3D::Color4(0.5f, 0.5f, 0.5f, 1), V3D::Color4(0.501f, 0.5f, 0.5f, 1), true},
        {V3D::Color4(12 / 255.0f, 34 / 255.0f, 5 / 255.0f, 1), V3D::Color4(1 / 255.0f, 234 / 255.0f, 5 / 255.0f, 1),
         false},
        // Alpha does not make a mesh of its own.
        {V3D::Color4(0, 0, 1, 1), V3D::Color4(0, 0, 1, 0.3f), true},
    };
    for (const Case& c : cases) {
        const std::size_t before = a.cachedMeshCount();
        a.box(unit, c.first, clear);
        a.box(unit, c.second, clear);
        EXPECT_EQ(a.cachedMeshCount(), before + (c.shared ? 1 : 2));
    }
    a.postRender();
}

TEST_F(AdornVntGfxTest, SecondFrameReusesMeshesAndSubEntities)
{
    VNT::AdornVntGfx& a = startAdorn();
    const V3D::AABox bar(V3D::Vector3(-1, -0.15f, -0.15f), V3D::Vector3(1, 0.15f, 0.15f));
    for (int i = 0; i < 3; ++i)
        a.box(bar, V3D::Color4(0, 1, 0, 1), clear);
    a.sphere(V3D::Sphere(V3D::Vector3(0, 0, 0), 1), V3D::Color4(1, 1, 0, 1), clear);
    const std::size_t perFrame = a.entity().subEntityCount();
    const std::size_t meshes = a.cachedMeshCount();
    EXPECT_EQ(a.freeSubEntityCount(), 0u);
    Ogre::renderFrame();
    a.postRender();
    EXPECT_EQ(a.entity().subEntityCount(), 0u);
    EXPECT_EQ(a.freeSubEntityCount(), perFrame);
    for (int i = 0; i < 3; ++i)
        a.box(bar, V3D::Color4(0, 1, 0, 1), clear);
    a.sphere(V3D::Sphere(V3D::Vector3(0, 0, 0), 1), V3D::Color4(1, 1, 0, 1), clear);
    EXPECT_EQ(a.cachedMeshCount(), meshes);
    EXPECT_EQ(a.freeSubEntityCount(), 0u);
    EXPECT_EQ(a.entity().subEntityCount(), perFrame);
    // Figures without a scene-graph form add nothing.
    a.lineSegment(V3D::LineSegment(), V3D::Color4(1, 1, 1, 1), 1);
    a.axes(clear, clear, clear, 1);
    a.setColor(V3D::Color4(1, 0, 0, 1));
    EXPECT_EQ(a.entity().subEntityCount(), perFrame);
    a.postRender();
}

TEST_F(AdornVntGfxTest, QuadsLieInAPlaneOfConstantX)
{
    VNT::AdornVntGfx& a = startAdorn();
    const V3D::Color4 red(1, 0, 0, 1);
    a.quad(V3D::Vector3(2, 0, 0), V3D::Vector3(2, 1, 0), V3D::Vector3(2, 1, 1), V3D::Vector3(2, 0, 1), red);
    ASSERT_EQ(a.entity().subEntityCount(), 1u);
    const Ogre::Matrix4& m = a.entity().subEntity(0)->worldMatrix;
    // The unit square centred on (2, 0.5, 0.5).
    EXPECT_TRUE((m * Ogre::Vector3(0, 0.5f, 0.5f)).positionEquals(Ogre::Vector3(2, 1, 1), 1e-5f));
    EXPECT_TRUE((m * Ogre::Vector3(0, -0.5f, -0.5f)).positionEquals(Ogre::Vector3(2, 0, 0), 1e-5f));
    EXPECT_THROW(
        a.quad(V3D::Vector3(2.001f, 0, 0), V3D::Vector3(2, 1, 0), V3D::Vector3(2, 1, 1), V3D::Vector3(2, 0, 1), red),
        std::runtime_error);
    // Behind the camera: culled before the check.
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(0, 0, 100)));
    EXPECT_NO_THROW(
        a.quad(V3D::Vector3(2.001f, 0, 0), V3D::Vector3(2, 1, 0), V3D::Vector3(2, 1, 1), V3D::Vector3(2, 0, 1), red));
    EXPECT_EQ(a.entity().subEntityCount(), 1u);
    a.postRender();
}

TEST_F(AdornVntGfxTest, ExplosionsScaleAndShareASystemPerPosition)
{
    VNT::AdornVntGfx& a = startAdorn();
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 4), clear, clear);
    ASSERT_EQ(a.liveExplosions().size(), 1u);
    Ogre::ParticleSystem* system = VNT::AdornVntGfx::systemOf(a.liveExplosions().begin()->second);
    EXPECT_EQ(system->getParticleQuota(), 400u);
    EXPECT_FLOAT_EQ(system->getEmitter(0)->getMinParticleVelocity(), 20);
    EXPECT_FLOAT_EQ(system->getEmitter(0)->getMaxParticleVelocity(), 30);
    EXPECT_EQ(a.liveExplosions().begin()->first, "1.000 2.000 3.000");
    EXPECT_EQ(countOf(readLog(), "VNT created " + system->getName()), 1);
    // The same position while it lives: the same system.
    system->_update(0.01f);
    ASSERT_GT(system->getNumParticles(), 0u);
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1.0001f, 2, 3)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 20), clear, clear);
    EXPECT_EQ(a.liveExplosions().size(), 1u);
    EXPECT_EQ(system->getParticleQuota(), 400u);
    // Another place: a second system, scaled to the cap.
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(-5, 0, 0)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 20), clear, clear);
    ASSERT_EQ(a.liveExplosions().size(), 2u);
    Ogre::ParticleSystem* big = VNT::AdornVntGfx::systemOf(a.liveExplosions().begin()->second);
    EXPECT_EQ(big->getParticleQuota(), 1200u);
    EXPECT_NEAR(big->getEmitter(0)->getMaxParticleVelocity(), 43.267f, 1e-3f);
    a.postRender();
}

TEST_F(AdornVntGfxTest, EffectsDrawTheShippedTextures)
{
    VNT::AdornVntGfx& a = startAdorn();
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 4), clear, clear);
    a.sparkles();
    struct Case {
        const char* material;
        const char* file;
        std::uint32_t size;
    };
    for (const Case& c : {Case{"explosion/explosionMatl", "textures/explosion.png", 64},
                          Case{"sparkle/sparkleMatl", "textures/sparkle.png", 32}}) {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(c.material, "General");
        ASSERT_TRUE(m) << c.material;
        const Ogre::TexturePtr& texture = m->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr();
        ASSERT_TRUE(texture) << c.material;
        EXPECT_EQ(texture->getName(), VNT::ContentProvider::assetFile(c.file));
        EXPECT_EQ(texture->getWidth(), c.size) << c.material;
        EXPECT_EQ(texture->getHeight(), c.size) << c.material;
    }
    EXPECT_EQ(countOf(readLog(), "VNT failed to load"), 0);
    a.postRender();
}

TEST_F(AdornVntGfxTest, BudgetCutsLiveEffects)
{
    VNT::setVideoMemoryOverride(32 << 20);
    VNT::AdornVntGfx& a = startAdorn();
    for (int i = 0; i < 5; ++i) {
        a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(float(i) * 10, 0, 0)));
        a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 20), clear, clear);
    }
    a.sparkles();
    ASSERT_EQ(a.liveExplosions().size(), 5u);
    a.preRender();
    // 5 x 1200 + 40 over 5000: every explosion is cut by the same share.
    // (The library never shrinks a particle pool it has filled, so the
    // velocities and durations are what shows the cut here.)
    EXPECT_EQ(a.particleCount(), 5000);
    const float c = std::cbrt(5000.0f / 6040.0f);
    for (const auto& e : a.liveExplosions()) {
        const Ogre::ParticleEmitter& emitter = *VNT::AdornVntGfx::systemOf(e.second)->getEmitter(0);
        EXPECT_NEAR(emitter.getMinParticleVelocity(), 28.845f * c, 1e-3f);
        EXPECT_NEAR(emitter.getMaxParticleVelocity(), 43.267f * c, 1e-3f);
        EXPECT_LT(emitter.getDuration(), 2.0f);
    }
    a.postRender();
}

TEST_F(AdornVntGfxTest, ReusedSparklesBurstWithTheTemplateQuota)
{
    VNT::AdornVntGfx& a = startAdorn();
    a.sparkles();
    ASSERT_EQ(a.liveSparkles().size(), 1u);
    Ogre::ParticleSystem* system = VNT::AdornVntGfx::systemOf(a.liveSparkles().begin()->second);
    // The burst lasts 0.2 s and its particles live 1 s.
    for (int i = 0; i < 8; ++i)
        system->_update(0.5f);
    ASSERT_EQ(system->getNumParticles(), 0u);
    // Its particles are gone: the next call retires it.
    a.sparkles();
    EXPECT_TRUE(a.liveSparkles().empty());
    EXPECT_FALSE(system->getEmitter(0)->getEnabled());
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(4, 0, 0)));
    a.sparkles();
    ASSERT_EQ(a.liveSparkles().size(), 1u);
    EXPECT_EQ(VNT::AdornVntGfx::systemOf(a.liveSparkles().begin()->second), system);
    EXPECT_EQ(system->getParticleQuota(), 40u);
    a.postRender();
}

}  // namespace
