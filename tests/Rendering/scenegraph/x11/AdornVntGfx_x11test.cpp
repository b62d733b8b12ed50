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
#include "world/interfaces/AdornBoxBatch.h"
#include "world/interfaces/DrawAdorn.h"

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
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using sgt::countOf;
using sgt::readLog;

class AdornVntGfxTest : public sgt::EngineTest {
protected:
    // The adorn holds a pointer to the engine, so it goes before the base class destroys the
    // engines. Setting the override back to -1 keeps the value from BudgetCutsLiveEffects out of
    // the tests that follow.
    void TearDown() override {
        adorn.reset();
        VNT::setVideoMemoryOverride(-1);
        sgt::EngineTest::TearDown();
    }

    // An adorn on a new engine whose camera at (0, 0, 10) looks down -z.
    VNT::AdornVntGfx& startAdorn() {
        // The effects' textures come from the shipped content.
        VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
        // start() also stores the engine in the fixture's engines, which is how a test can reach
        // it later through engines.back().
        Ogre::VisualEngine& engine = start();
        Ogre::SceneNode* eye = engine.sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 10));
        eye->attachObject(engine.camera);
        engine.camera->setNearClipDistance(0.1f);
        adorn = std::make_unique<VNT::AdornVntGfx>(&engine);
        return *adorn;
    }

    std::unique_ptr<VNT::AdornVntGfx> adorn;
};

// Passed where a figure takes a second colour, which these tests do not look at.
const V3D::Color4 clear(0, 0, 0, 0);

TEST_F(AdornVntGfxTest, BoxMeshesAreKeptPerColourByte) {
    VNT::AdornVntGfx& a = startAdorn();
    const V3D::AABox unit(V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1));
    struct Case {
        V3D::Color4 first, second;
        bool shared;
    };
    // The expected sharing fits channels cut down to whole bytes. 0.999 gives 254.7, so 254
    // against 255 and two meshes; 0.5 and 0.501 give 127.5 and 127.8, both 127 and one mesh. In
    // the third row the bytes 12, 34, 5 and 1, 234, 5 would both read 12345 if joined without a
    // separator, so a key built that way would wrongly share a mesh.
    const Case cases[] = {
        {V3D::Color4(1, 0, 0, 1), V3D::Color4(0.999f, 0, 0, 1), false},
        {V3D::Color4(0.5f, 0.5f, 0.5f, 1), V3D::Color4(0.501f, 0.5f, 0.5f, 1), true},
        {V3D::Color4(12 / 255.0f, 34 / 255.0f, 5 / 255.0f, 1), V3D::Color4(1 / 255.0f, 234 / 255.0f, 5 / 255.0f, 1),
         false},
        // Alpha does not make a mesh of its own.
        {V3D::Color4(0, 0, 1, 1), V3D::Color4(0, 0, 1, 0.3f), true},
    };
    for (const Case& c : cases) {
        // The cache keeps growing from case to case, so each row is measured against the count
        // just before it.
        const std::size_t before = a.cachedMeshCount();
        a.box(unit, c.first, clear);
        a.box(unit, c.second, clear);
        EXPECT_EQ(a.cachedMeshCount(), before + (c.shared ? 1 : 2));
    }
    a.postRender();
}

TEST_F(AdornVntGfxTest, SecondFrameReusesMeshesAndSubEntities) {
    VNT::AdornVntGfx& a = startAdorn();
    const V3D::AABox bar(V3D::Vector3(-1, -0.15f, -0.15f), V3D::Vector3(1, 0.15f, 0.15f));
    for (int i = 0; i < 3; ++i)
        a.box(bar, V3D::Color4(0, 1, 0, 1), clear);
    a.sphere(V3D::Sphere(V3D::Vector3(0, 0, 0), 1), V3D::Color4(1, 1, 0, 1), clear);
    // Read from the entity, so the test does not depend on how many sub-entities a box or a sphere
    // takes.
    const std::size_t perFrame = a.entity().subEntityCount();
    const std::size_t meshes = a.cachedMeshCount();
    EXPECT_EQ(a.freeSubEntityCount(), 0u);
    // The figures are really drawn once before postRender() moves their sub-entities to the free
    // pool.
    Ogre::renderFrame();
    a.postRender();
    EXPECT_EQ(a.entity().subEntityCount(), 0u);
    EXPECT_EQ(a.freeSubEntityCount(), perFrame);
    for (int i = 0; i < 3; ++i)
        a.box(bar, V3D::Color4(0, 1, 0, 1), clear);
    a.sphere(V3D::Sphere(V3D::Vector3(0, 0, 0), 1), V3D::Color4(1, 1, 0, 1), clear);
    EXPECT_EQ(a.cachedMeshCount(), meshes);
    // An empty pool together with an unchanged count on the entity means the second frame took
    // back what the first returned and made nothing new.
    EXPECT_EQ(a.freeSubEntityCount(), 0u);
    EXPECT_EQ(a.entity().subEntityCount(), perFrame);
    // Figures without a scene-graph form add nothing.
    a.lineSegment(V3D::LineSegment(), V3D::Color4(1, 1, 1, 1), 1);
    a.axes(clear, clear, clear, 1);
    a.setColor(V3D::Color4(1, 0, 0, 1));
    EXPECT_EQ(a.entity().subEntityCount(), perFrame);
    a.postRender();
}

TEST_F(AdornVntGfxTest, QuadsLieInAPlaneOfConstantX) {
    VNT::AdornVntGfx& a = startAdorn();
    const V3D::Color4 red(1, 0, 0, 1);
    a.quad(V3D::Vector3(2, 0, 0), V3D::Vector3(2, 1, 0), V3D::Vector3(2, 1, 1), V3D::Vector3(2, 0, 1), red);
    ASSERT_EQ(a.entity().subEntityCount(), 1u);
    const Ogre::Matrix4& m = a.entity().subEntity(0)->worldMatrix;
    // The unit square centred on (2, 0.5, 0.5).
    EXPECT_TRUE((m * Ogre::Vector3(0, 0.5f, 0.5f)).positionEquals(Ogre::Vector3(2, 1, 1), 1e-5f));
    // The mesh is a square from -0.5 to 0.5 in y and z, so the matrix has to carry this corner to
    // the quad's first one and the opposite corner above to its third.
    EXPECT_TRUE((m * Ogre::Vector3(0, -0.5f, -0.5f)).positionEquals(Ogre::Vector3(2, 0, 0), 1e-5f));
    // One corner off the plane by 0.001 is already enough to throw.
    EXPECT_THROW(
        a.quad(V3D::Vector3(2.001f, 0, 0), V3D::Vector3(2, 1, 0), V3D::Vector3(2, 1, 1), V3D::Vector3(2, 0, 1), red),
        std::runtime_error);
    // Behind the camera: culled before the check.
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(0, 0, 100)));
    // The frame moves the quad to z 100 to 101 while the camera sits at z 10 looking the other
    // way. The same bad corners then neither throw nor add a sub-entity.
    EXPECT_NO_THROW(
        a.quad(V3D::Vector3(2.001f, 0, 0), V3D::Vector3(2, 1, 0), V3D::Vector3(2, 1, 1), V3D::Vector3(2, 0, 1), red));
    EXPECT_EQ(a.entity().subEntityCount(), 1u);
    a.postRender();
}

TEST_F(AdornVntGfxTest, ExplosionsScaleAndShareASystemPerPosition) {
    VNT::AdornVntGfx& a = startAdorn();
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 4), clear, clear);
    ASSERT_EQ(a.liveExplosions().size(), 1u);
    Ogre::ParticleSystem* system = VNT::AdornVntGfx::systemOf(a.liveExplosions().begin()->second);
    // The quota follows the radius: 4 gives 400 here, while 20 further down stops at 1200.
    EXPECT_EQ(system->getParticleQuota(), 400u);
    EXPECT_FLOAT_EQ(system->getEmitter(0)->getMinParticleVelocity(), 20);
    EXPECT_FLOAT_EQ(system->getEmitter(0)->getMaxParticleVelocity(), 30);
    // The key is the world position written with three decimals. That is why x = 1.0001 below
    // falls on the same key as x = 1.
    EXPECT_EQ(a.liveExplosions().begin()->first, "1.000 2.000 3.000");
    EXPECT_EQ(countOf(readLog(), "VNT created " + system->getName()), 1);
    // The same position while it lives: the same system.
    system->_update(0.01f);
    // The repeat must find an effect that is still running, so the short update above has to have
    // emitted something first.
    ASSERT_GT(system->getNumParticles(), 0u);
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1.0001f, 2, 3)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 20), clear, clear);
    EXPECT_EQ(a.liveExplosions().size(), 1u);
    // The larger radius of the second call is ignored, because the running system is kept as it
    // was first scaled.
    EXPECT_EQ(system->getParticleQuota(), 400u);
    // Another place: a second system, scaled to the cap.
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(-5, 0, 0)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 20), clear, clear);
    ASSERT_EQ(a.liveExplosions().size(), 2u);
    // Taking begin() for the new system relies on string order: "-5.000" sorts before "1.000"
    // because the minus sign comes before the digits.
    Ogre::ParticleSystem* big = VNT::AdornVntGfx::systemOf(a.liveExplosions().begin()->second);
    EXPECT_EQ(big->getParticleQuota(), 1200u);
    // Velocity grows with the cube root of the quota. Three times the particles, 1200 against 400,
    // gives 30 x 1.4422 = 43.267.
    EXPECT_NEAR(big->getEmitter(0)->getMaxParticleVelocity(), 43.267f, 1e-3f);
    a.postRender();
}

TEST_F(AdornVntGfxTest, EffectsDrawTheShippedTextures) {
    VNT::AdornVntGfx& a = startAdorn();
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3)));
    a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 4), clear, clear);
    a.sparkles();
    struct Case {
        const char* material;
        const char* file;
        std::uint32_t size;
    };
    // Each row names a material, the texture file it must show and the edge length in pixels of
    // that square image.
    for (const Case& c : {Case{"explosion/explosionMatl", "textures/explosion.png", 64},
                          Case{"sparkle/sparkleMatl", "textures/sparkle.png", 32}}) {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(c.material, "General");
        ASSERT_TRUE(m) << c.material;
        const Ogre::TexturePtr& texture = m->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr();
        ASSERT_TRUE(texture) << c.material;
        // The texture is named after the full path that assetFile() returns, not the short name in
        // the table.
        EXPECT_EQ(texture->getName(), VNT::ContentProvider::assetFile(c.file));
        EXPECT_EQ(texture->getWidth(), c.size) << c.material;
        EXPECT_EQ(texture->getHeight(), c.size) << c.material;
    }
    // The log is shared by the engines of the process, so a failed load in an earlier test of the
    // same run would be counted here too.
    EXPECT_EQ(countOf(readLog(), "VNT failed to load"), 0);
    a.postRender();
}

TEST_F(AdornVntGfxTest, BudgetCutsLiveEffects) {
    // Set before the engine and adorn are made. Under this override of 32 MB the test expects a
    // limit of 5000 particles.
    VNT::setVideoMemoryOverride(32 << 20);
    VNT::AdornVntGfx& a = startAdorn();
    // The positions are 10 apart, so each call gets a key of its own. At one position the five
    // calls would share a single system and stay under the limit.
    for (int i = 0; i < 5; ++i) {
        a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(float(i) * 10, 0, 0)));
        a.explosion(V3D::Sphere(V3D::Vector3(0, 0, 0), 20), clear, clear);
    }
    a.sparkles();
    ASSERT_EQ(a.liveExplosions().size(), 5u);
    // The cut happens here and not when an effect is added: until this call the five explosions
    // still have their full size.
    a.preRender();
    // 5 x 1200 + 40 over 5000: every explosion is cut by the same share.
    // (The library never shrinks a particle pool it has filled, so the
    // velocities and durations are what shows the cut here.)
    EXPECT_EQ(a.particleCount(), 5000);
    // The same cube-root rule as for the radius: 5000 / 6040 is 0.828 and its cube root about
    // 0.939, so the top velocity falls from 43.267 to about 40.6.
    const float c = std::cbrt(5000.0f / 6040.0f);
    for (const auto& e : a.liveExplosions()) {
        const Ogre::ParticleEmitter& emitter = *VNT::AdornVntGfx::systemOf(e.second)->getEmitter(0);
        EXPECT_NEAR(emitter.getMinParticleVelocity(), 28.845f * c, 1e-3f);
        EXPECT_NEAR(emitter.getMaxParticleVelocity(), 43.267f * c, 1e-3f);
        EXPECT_LT(emitter.getDuration(), 2.0f);
    }
    a.postRender();
}

TEST_F(AdornVntGfxTest, ReusedSparklesBurstWithTheTemplateQuota) {
    VNT::AdornVntGfx& a = startAdorn();
    a.sparkles();
    ASSERT_EQ(a.liveSparkles().size(), 1u);
    Ogre::ParticleSystem* system = VNT::AdornVntGfx::systemOf(a.liveSparkles().begin()->second);
    // The burst lasts 0.2 s and its particles live 1 s.
    for (int i = 0; i < 8; ++i)
        system->_update(0.5f);
    // Eight steps of half a second make 4 s, well past the 1.2 s at which the last particle dies.
    ASSERT_EQ(system->getNumParticles(), 0u);
    // Its particles are gone: the next call retires it.
    a.sparkles();
    // The retiring call starts no new burst in its place, even though it asks for sparkles at the
    // same position.
    EXPECT_TRUE(a.liveSparkles().empty());
    // With its emitter off, the retired system cannot give out particles while it waits to be used
    // again.
    EXPECT_FALSE(system->getEmitter(0)->getEnabled());
    a.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(4, 0, 0)));
    a.sparkles();
    ASSERT_EQ(a.liveSparkles().size(), 1u);
    // The same pointer at a new position shows that the system came from the pool and was not
    // created anew.
    EXPECT_EQ(VNT::AdornVntGfx::systemOf(a.liveSparkles().begin()->second), system);
    // Reuse must leave the system with its full 40 particles, whatever state it was retired in.
    EXPECT_EQ(system->getParticleQuota(), 40u);
    a.postRender();
}

}  // namespace

namespace {

// One frame of the engine as RGB rows, the adorn's figures taken back after.
std::vector<std::uint8_t> drawnFrame(Ogre::VisualEngine& engine, VNT::AdornVntGfx& a) {
    // The order matters: the figures must be drawn and the pixels read before postRender() takes
    // them back. Callers can then start the next picture with nothing left on the entity.
    Ogre::renderFrame();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb = Ogre::readPixels(engine, &w, &h);
    a.postRender();
    return rgb;
}

// Which pixels show the selection colour (0.1, 0.6, 1.0).
std::vector<bool> selectionPixels(const std::vector<std::uint8_t>& rgb) {
    // One flag per pixel, from three bytes each. The colour becomes about 26, 153 and 255 as
    // bytes, and the match allows 10 either way. The bytes are widened to int before the
    // subtraction, so a darker pixel gives a negative difference and does not wrap round.
    std::vector<bool> mask(rgb.size() / 3);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = std::abs(rgb[3 * i] - 26) <= 10 && std::abs(rgb[3 * i + 1] - 153) <= 10 && rgb[3 * i + 2] >= 245;
    return mask;
}

int count(const std::vector<bool>& mask) {
    int n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

// Pixels of `part` that `whole` shows too.
int shared(const std::vector<bool>& part, const std::vector<bool>& whole) {
    int n = 0;
    // Stops at the shorter mask, so pixels that only one picture has do not count as shared.
    for (std::size_t i = 0; i < part.size() && i < whole.size(); ++i)
        n += part[i] && whole[i];
    return n;
}

}  // namespace

TEST_F(AdornVntGfxTest, ABoxBatchDrawsEveryPartsSelectionBoxInOneSubEntity) {
    VNT::AdornVntGfx& a = startAdorn();
    // The engine that startAdorn() has just added, needed to read the pixels back.
    Ogre::VisualEngine& engine = *engines.back();
    const V3D::Color4 colour = VNT::DrawAdorn::partSelectionColor(false);
    struct Part {
        V3D::CoordinateFrame frame;
        V3D::Vector3 size;
    };
    std::vector<Part> parts = {
        {V3D::CoordinateFrame(V3D::Vector3(-2.5f, 1.2f, 0)), V3D::Vector3(2, 1, 1)},
        {V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 1, 0).direction(), 0.7f),
                              V3D::Vector3(2.2f, 1.0f, 0)),
         V3D::Vector3(1.5f, 2, 1)},
        {V3D::CoordinateFrame(V3D::Vector3(0, -2.2f, -1)), V3D::Vector3(4, 1, 2)},
    };
    // Builds a new batch from the parts as they stand at the call, so a later change to parts
    // reaches a batch only when this is called again.
    auto batchOf = [&](const std::vector<Part>& list) {
        auto batch = std::make_unique<VNT::AdornBoxBatch>();
        for (const Part& p : list)
            VNT::DrawAdorn::addSelectionBox(p.frame, p.size, *batch, colour);
        return batch;
    };
    const std::unique_ptr<VNT::AdornBoxBatch> all = batchOf(parts);

    // The pixels of the boxes drawn one by one, as each part drew its own.
    for (const VNT::AdornBox& b : all->boxes()) {
        // A box in a batch carries its own frame. Drawn singly, that frame has to be set as the
        // object-to-world matrix first.
        a.setObjectToWorldMatrix(b.frame);
        a.box(b.box, b.color, clear);
    }
    // One sub-entity per box, which is the cost the batch below brings down to one.
    ASSERT_EQ(a.entity().subEntityCount(), all->boxes().size());
    const std::vector<std::uint8_t> oneByOne = drawnFrame(engine, a);

    // The batch: one sub-entity, the same pixels.
    a.boxBatch(*all);
    EXPECT_EQ(a.entity().subEntityCount(), 1u);
    const std::vector<std::uint8_t> batched = drawnFrame(engine, a);
    ASSERT_EQ(batched.size(), oneByOne.size());
    int different = 0;
    // Steps a pixel at a time, so a pixel counts once however many of its channels differ.
    for (std::size_t i = 0; i < batched.size(); i += 3)
        different +=
            batched[i] != oneByOne[i] || batched[i + 1] != oneByOne[i + 1] || batched[i + 2] != oneByOne[i + 2];
    EXPECT_EQ(different, 0);

    // Every part's box shows: each drawn alone covers pixels the whole
    // batch shows too.
    const std::vector<bool> whole = selectionPixels(batched);
    // Kept for the check after the move, which needs to know where each part stood by itself.
    std::vector<std::vector<bool>> alone;
    for (const Part& p : parts) {
        const std::unique_ptr<VNT::AdornBoxBatch> one = batchOf({p});
        a.boxBatch(*one);
        alone.push_back(selectionPixels(drawnFrame(engine, a)));
        // Without a minimum, a part that drew nothing would pass the next check, as 0 >= 0 holds.
        EXPECT_GT(count(alone.back()), 300);
        // The tenth allows for pixels that another part's box hides or blends over in the whole
        // picture. For 305 pixels, integer division asks for 274.
        EXPECT_GE(shared(alone.back(), whole), count(alone.back()) * 9 / 10);
    }

    // Drawn again unchanged, the batch keeps its mesh; moving a part makes
    // one new mesh, and the box is drawn where the part now is and no
    // longer where it was.
    a.boxBatch(*all);
    drawnFrame(engine, a);
    // Read once the whole batch has a mesh again, after the single-part batches above have added
    // to the counter.
    const int built = a.batchMeshesBuilt();
    parts[0].frame.translation = V3D::Vector3(-2.5f, -1.0f, 2);
    *all = *batchOf(parts);
    // The batch object is the same one with new contents assigned to it, so the new mesh has to
    // come from noticing the changed boxes and not from a new address.
    a.boxBatch(*all);
    EXPECT_EQ(a.batchMeshesBuilt(), built + 1);
    const std::vector<bool> movedWhole = selectionPixels(drawnFrame(engine, a));
    // The moved part by itself tells which pixels belong to its new place.
    const std::unique_ptr<VNT::AdornBoxBatch> movedAlone = batchOf({parts[0]});
    a.boxBatch(*movedAlone);
    const std::vector<bool> movedPart = selectionPixels(drawnFrame(engine, a));
    EXPECT_GE(shared(movedPart, movedWhole), count(movedPart) * 9 / 10);
    int left = 0;
    // A pixel is left over if the old box covered it, neither of the other parts nor the moved box
    // accounts for it, and the new picture still shows the selection colour there.
    for (std::size_t i = 0; i < alone[0].size(); ++i)
        left += alone[0][i] && !alone[1][i] && !alone[2][i] && !movedPart[i] && movedWhole[i];
    EXPECT_EQ(left, 0) << "the moved part's old box is gone";

    // A batch keeps its mesh through the frames that draw it and gives it
    // up after the first that does not.
    EXPECT_EQ(a.cachedBatchCount(), 1u);
    // The one batch cached so far is movedAlone, drawn in the last frame. No batch is drawn before
    // this call, so it is given up.
    a.postRender();
    EXPECT_EQ(a.cachedBatchCount(), 0u);
    a.boxBatch(*all);
    // Drawn in this frame, so it survives this call and goes with the next one.
    a.postRender();
    EXPECT_EQ(a.cachedBatchCount(), 1u);
    a.postRender();
    EXPECT_EQ(a.cachedBatchCount(), 0u);
}
