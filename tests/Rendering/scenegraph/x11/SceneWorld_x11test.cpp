// The world entity, its sub-entities, the scene-graph materials and the
// render scene on a started engine.
#include "EngineFixture.h"

#include "Rendering/StaticChunk.h"
#include "Rendering/mesh/Mesh.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/MeshServices.h"
#include "Rendering/scenegraph/SceneGraphRenderScene.h"
#include "Rendering/scenegraph/SceneMaterial.h"
#include "Rendering/scenegraph/ThrottleRules.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/scenegraph/VntEntity.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include "V3D/GCamera.h"

#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <OgreShadowCaster.h>
#include <OgreTechnique.h>

#include <memory>
#include <numeric>
#include <string>

namespace {

using sgt::countOf;
using sgt::readLog;
using VNT::RenderBase::Mesh;

// Runs the scene graph from chunks to engine objects and inspects the outcome. Most tests call
// startScene, which starts an engine and gives the scene its quality and one light, then add
// chunks and call render, which brings nodes, sub-entities and lights in line with the scene's
// present contents. Others call start alone and build entities or materials by hand to reach one
// mechanism directly. The throttle settings and the shared mesh are global, so they are put back
// after a test.
class SceneWorldTest : public sgt::EngineTest {
protected:
    // The scene goes first, then the shared mesh, and the engine fixture's own teardown follows;
    // tests that restart the engine in a loop keep the same order. The throttle settings are
    // statics that some tests change, so they return to the values the other tests count on.
    void TearDown() override {
        scene.reset();
        VNT::RenderNew::releaseSharedMesh();
        sgt::EngineTest::TearDown();
        Ogre::ThrottleSettings::throttleEnabled = true;
        Ogre::ThrottleSettings::shadowCasterLevel = 2;
    }

    // A mesh of one quad at the origin, with a shadow box.
    static std::shared_ptr<Mesh> quadMesh(int levels = 1) {
        auto mesh = std::make_shared<Mesh>();
        mesh->kind = VNT::RenderBase::MeshBrick;
        for (int l = 0; l < levels; ++l) {
            // addVertex is static and returns an index, so a level stores four indices and not the
            // vertices themselves. Levels have equal shapes but separate index lists, which is
            // enough to tell the details apart.
            auto level = std::make_shared<Mesh::Level>(Mesh::kQuads);
            const V3D::Vector3 n(0, 0, 1);
            for (const V3D::Vector3& p :
                 {V3D::Vector3(-1, -1, 0), V3D::Vector3(1, -1, 0), V3D::Vector3(1, 1, 0), V3D::Vector3(-1, 1, 0)})
                level->indices.push_back(Mesh::addVertex(p, n, V3D::Vector2(0, 0)));
            mesh->levels.push_back(level);
        }
        mesh->shadowVertices = {V3D::Vector3(-1, -1, -1), V3D::Vector3(1, -1, -1), V3D::Vector3(0, 1, -1),
                                V3D::Vector3(0, 0, 1)};
        // Four triangles over four points make a closed tetrahedron. Each edge occurs in two
        // triangles in opposite directions, such as 0-1 in the first and 1-0 in the second; keep
        // that when changing the indices, since a stencil shadow volume needs a closed,
        // consistently wound hull.
        mesh->shadowIndices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
        return mesh;
    }

    static std::shared_ptr<VNT::RenderNew::Material> redMaterial() {
        auto material = std::make_shared<VNT::RenderNew::Material>();
        material->addColorLevel(1, 0, 0, 0.5f, 0, 0, 0);
        return material;
    }

    std::shared_ptr<rendering_test::StaticChunk> addChunk(const V3D::Vector3& at, int levels = 1) {
        // The scene and the caller share the chunk, so a test can still change its importance
        // after adding it.
        auto chunk = std::make_shared<rendering_test::StaticChunk>(redMaterial(), quadMesh(levels), at);
        scene->chunks.push_back(chunk);
        return chunk;
    }

    // A camera at (0, 0, 10) looking down -z.
    V3D::GCamera camera() const {
        V3D::GCamera c;
        c.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 0, 10)));
        c.setFarPlaneZ(1000);
        return c;
    }

    // Lighting with n shadowed lights pointing from above.
    static V3D::LightingRef lightsOf(int n) {
        auto lighting = V3D::Lighting::create();
        // The x part grows by 0.2 per light, so no two lights share a direction.
        for (int i = 0; i < n; ++i)
            lighting->shadowedLightArray.push_back(
                V3D::GLight::directional(V3D::Vector3(0.2f * float(i), 1, 0.5f), V3D::Color3(1, 1, 1), true, true));
        return lighting;
    }

    // The engine has to run before the render scene is made. With largeVertexBuffer at 0 the
    // chunks get separate sub-meshes, which the shadow tests need in order to have casters.
    Ogre::VisualEngine& startScene(bool shadows = false, int largeVertexBuffer = -1) {
        Ogre::VisualEngine& engine = start(largeVertexBuffer);
        scene = std::make_unique<VNT::RenderNew::RenderScene>();
        // Factors of 1 let the brightness test compare a light's diffuse colour with the
        // brightness itself.
        for (V3D::Color3& f : scene->lightingInputs.factors)
            f = V3D::Color3(1, 1, 1);
        scene->setQuality(100, 100, shadows, 0);
        scene->setSourceLighting(lightsOf(1));
        return engine;
    }

    std::unique_ptr<VNT::RenderNew::RenderScene> scene;
};

TEST_F(SceneWorldTest, SubEntityCastsFromItsShadowBoxAndRefusesTheEdgeList) {
    start();
    // A manual mesh without sub-meshes gives the entity nothing of its own, so the sub-entity
    // counts below come from createSubEntity alone.
    Ogre::MeshPtr empty = Ogre::MeshManager::getSingleton().createManual("subentitytest", "General");
    Ogre::VntEntity entity(empty);
    std::shared_ptr<Mesh> mesh = quadMesh();
    Ogre::AxisAlignedBox box;
    // The sub-mesh has to be made before separateSubMeshOf can fetch it from the level.
    VNT::RenderNew::makeSeparateSubMesh(*mesh->levels[0], false, box);
    Ogre::SeparateSubMesh* level = VNT::RenderNew::separateSubMeshOf(*mesh->levels[0]);
    Ogre::VntSubEntity* a = entity.createSubEntity(level, 0);
    // The last argument is the detail the sub-mesh is filed under: b has one for detail 1 and none
    // for detail 0.
    Ogre::VntSubEntity* b = entity.createSubEntity(level, 1);
    // Without shadow box or detail-1 sub-mesh, the detail-0 one casts.
    EXPECT_EQ(a->shadowMesh(), level);
    EXPECT_EQ(b->getSubMeshForDetail(1), level);
    EXPECT_EQ(b->getSubMeshForDetail(0), nullptr);

    VNT::RenderNew::makeShadowSubMesh(*mesh);
    Ogre::SeparateSubMesh* shadow = VNT::RenderNew::shadowSubMeshOf(*mesh);
    a->shadowSubMesh = shadow;
    EXPECT_EQ(a->shadowMesh(), shadow);
    // The radius is overridden to get round figures and restored further down, before the mesh
    // goes out of use.
    const float saved = shadow->boundingRadius;
    shadow->boundingRadius = 2;
    a->worldMatrix.makeTrans(10, 0, 0);
    b->worldMatrix.makeTrans(-5, 0, 0);
    // Each sub-entity answers its own position.
    EXPECT_EQ(a->worldPosition(), Ogre::Vector3(10, 0, 0));
    EXPECT_EQ(b->worldPosition(), Ogre::Vector3(-5, 0, 0));
    const Ogre::AxisAlignedBox& first = a->getWorldBoundingBox();
    // With a radius of 2 the box reaches 3.4 to each side of the position, so around x = 10 it
    // spans 6.6 to 13.4.
    EXPECT_TRUE(first.getMinimum().positionEquals(Ogre::Vector3(6.6f, -3.4f, -3.4f), 1e-4f));
    EXPECT_TRUE(first.getMaximum().positionEquals(Ogre::Vector3(13.4f, 3.4f, 3.4f), 1e-4f));
    // One shared box, holding the latest answer.
    const Ogre::AxisAlignedBox& second = b->getWorldBoundingBox();
    // Both references name the same object, so the box of a had to be checked before b was asked.
    // A negative centre now shows that the answer for b has replaced it; callers that need two
    // boxes at once must copy the first.
    EXPECT_EQ(&first, &second);
    EXPECT_LT(second.getCenter().x, 0);
    shadow->boundingRadius = saved;

    // Going through the base type tests the override that the engine's shadow code would reach.
    Ogre::ShadowCaster* caster = a;
    EXPECT_THROW(caster->getEdgeList(), std::exception);
    EXPECT_THROW(a->hasEdgeList(), std::exception);
    EXPECT_EQ(entity.subEntityCount(), 2u);
    entity.destroySubEntity(b);
    EXPECT_EQ(entity.subEntityCount(), 1u);
}

TEST_F(SceneWorldTest, ThrottleHidesTheFarthestAndKeepsPriorityOne) {
    Ogre::VisualEngine& engine = start();
    Ogre::MeshPtr empty = Ogre::MeshManager::getSingleton().createManual("throttletest", "General");
    Ogre::VntEntity entity(empty);
    // With culling off, the camera's view does not matter and all 100 sub-entities enter the
    // throttle as visible.
    entity.cull = false;
    // 100 sub-entities along -z, the five farthest of priority 1.
    for (int i = 0; i < 100; ++i) {
        Ogre::VntSubEntity* sub = entity.createSubEntity(nullptr, 0);
        sub->worldMatrix.makeTrans(0, 0, -float(i));
        sub->setPriority(i >= 95 ? 1.0f : 0.0f);
    }
    Ogre::FrameStatsHistory stats;
    // Slow frames (120 ms), the last of which drew 100 of 100.
    for (int i = 0; i < 40; ++i)
        stats.push(120, 100, 100, -1, -1);
    entity.setStatistics(&stats);
    // 20 percent of the 100 visible is 20, which lies above the minimum of 5, so the percentage
    // decides.
    entity.throttlePercentage = 20;
    entity.minimumDrawn = 5;
    entity.cullAndThrottle(engine.camera);
    int drawn = 0;
    for (std::size_t i = 0; i < entity.subEntityCount(); ++i)
        drawn += entity.subEntity(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(drawn, 20);
    // The five of priority 1 are the farthest, at z -95 to -99, and would be the first to go by
    // distance alone. Keeping them leaves 15 of the 20 places for the other 95.
    for (std::size_t i = 95; i < 100; ++i) {
        EXPECT_TRUE(entity.subEntity(i)->isVisible()) << i;
        EXPECT_EQ(entity.states()[i], Ogre::VntEntity::Visible);
    }
    // The nearest stay, the farthest of priority 0 go.
    EXPECT_TRUE(entity.subEntity(0)->isVisible());
    EXPECT_FALSE(entity.subEntity(94)->isVisible());
    EXPECT_EQ(entity.states()[94], Ogre::VntEntity::Throttled);
    // The frame's counts are recorded: 100 visible, 20 drawn.
    EXPECT_EQ(stats.count(), 41);
    // Entry 0 is the newest one, added by cullAndThrottle after the 40 pushed by hand. Its fields
    // follow the order of push: time, visible, drawn.
    EXPECT_EQ(stats.recent(0)[1], 100.0f);
    EXPECT_EQ(stats.recent(0)[2], 20.0f);
    // Without the throttle switch every visible one stays.
    Ogre::ThrottleSettings::throttleEnabled = false;
    // This clears the hiding left by the first run, so sub-entity 94 can be visible below only if
    // the second run leaves it alone.
    entity.setAllSubEntitiesVisible(true);
    entity.cullAndThrottle(engine.camera);
    EXPECT_TRUE(entity.subEntity(94)->isVisible());
}

TEST_F(SceneWorldTest, WorldWithoutChunksMakesNodeAndDummyMeshOnly) {
    Ogre::VisualEngine& engine = startScene();
    // Rendering an empty scene is allowed: the root node and the dummy mesh are set up, while the
    // world entity stays null until there is a chunk.
    scene->render(engine, camera());
    ASSERT_NE(scene->worldNode(), nullptr);
    EXPECT_EQ(scene->worldNode()->getName(), "vntroot");
    EXPECT_EQ(scene->worldEntity(), nullptr);
    EXPECT_TRUE(Ogre::MeshManager::getSingleton().resourceExists("vntdummymesh", "General"));
}

TEST_F(SceneWorldTest, ShadowSettingsFollowTheQuality) {
    struct Case {
        bool shadows;
        Ogre::ShadowTechnique technique;
        float percentage;
        int minimum;
    };
    // With shadows on, both throttle figures are lower, 15 percent and 600 against 20 percent and
    // 650.
    const Case cases[] = {{true, Ogre::SHADOWTYPE_STENCIL_MODULATIVE, 15, 600},
                          {false, Ogre::SHADOWTYPE_NONE, 20, 650}};
    for (const Case& c : cases) {
        Ogre::VisualEngine& engine = startScene(c.shadows);
        // The alpha of 0.5 is given on purpose: the scene manager is expected to hold the three
        // colour parts with an alpha of 1.
        scene->lightingInputs.shadowColour = V3D::Color4(0.2f, 0.3f, 0.4f, 0.5f);
        addChunk(V3D::Vector3(0, 0, 0));
        scene->render(engine, camera());
        EXPECT_EQ(engine.sceneManager->getShadowTechnique(), c.technique);
        ASSERT_NE(scene->worldEntity(), nullptr);
        EXPECT_EQ(scene->worldEntity()->throttlePercentage, c.percentage);
        EXPECT_EQ(scene->worldEntity()->minimumDrawn, c.minimum);
        if (c.shadows) {
            EXPECT_EQ(engine.sceneManager->getShadowColour(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
        }
        // Scene and shared mesh belong to the engine of this case, so they are released before it
        // is destroyed and the next case starts another.
        scene.reset();
        VNT::RenderNew::releaseSharedMesh();
        engines.clear();
    }
}

TEST_F(SceneWorldTest, TwoShadowedLightsDrawACompleteFrame) {
    // Separate sub-meshes: the sub-entities cast shadows.
    Ogre::VisualEngine& engine = startScene(true, 0);
    Ogre::VntSceneManager& sm = *engine.sceneManager;
    addChunk(V3D::Vector3(0, 0, 0));
    addChunk(V3D::Vector3(3, 0, -2));
    // The first frame has a single light and so a single caster search. It also creates the world
    // that the second light is going to shine on.
    scene->render(engine, camera());
    // A second shadow-casting light near the world.
    Ogre::Light* extra = sm.createLight("extra");
    extra->setType(Ogre::Light::LT_POINT);
    extra->setCastShadows(true);
    sm.getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 5, 5))->attachObject(extra);
    // The log may already hold this message, so the check below works on the difference.
    const int repeated = countOf(readLog(), "VNT findShadowCastersForLight call repeated");
    ASSERT_NO_THROW(scene->render(engine, camera()));
    ASSERT_NO_THROW(scene->render(engine, camera()));
    // Three frames made 1 + 2 + 2 searches, yet the count reads 2. It therefore covers the latest
    // frame, with one search for each of the two lights.
    EXPECT_EQ(sm.casterSearches(), 2);
    // Logged once per render that repeats the search.
    EXPECT_EQ(countOf(readLog(), "VNT findShadowCastersForLight call repeated"), repeated + 2);
}

// Every triangle of a frame lands in one pass, so the split adds up to the
// window's count: the world's two quads in the world's pass, a 2D rectangle
// in the overlay; shadow volumes and the stencil darkening (a screen quad
// per shadowed light) only with shadows on.
TEST_F(SceneWorldTest, TheFramesTrianglesSplitByPassAndAddUpToTheWindowsCount) {
    using Counter = Ogre::PassTriangleCounter;
    for (const bool shadows : {false, true}) {
        SCOPED_TRACE(shadows ? "shadows" : "no shadows");
        Ogre::VisualEngine& engine = startScene(shadows, 0);
        // Before the first render the split is all zeros.
        EXPECT_EQ(scene->lastFramePasses(), Counter::Split{});
        addChunk(V3D::Vector3(0, 0, 0));
        addChunk(V3D::Vector3(3, 0, -2));
        for (int frame = 0; frame < 2; ++frame) {
            const Ogre::ColourValue white(1, 1, 1, 1);
            // The rectangle is added again for each frame, and the overlay still counts two
            // triangles after the second, so rectangles do not pile up from frame to frame.
            engine.twoDManager->addRect(4, 10, 10, 50, 40, &white);
            scene->render(engine, camera());
        }
        const Counter::Split split = scene->lastFramePasses();
        EXPECT_EQ(std::accumulate(split.begin(), split.end(), std::size_t(0)),
                  engine.renderWindow->getStatistics().triangleCount);
        // Two chunks of one quad each give 2 * 2 = 4 triangles, and the single rectangle gives 2.
        EXPECT_EQ(split[Counter::World], 4u);
        EXPECT_EQ(split[Counter::Overlay], 2u);
        if (shadows) {
            EXPECT_GT(split[Counter::ShadowVolumes], 0u);
            EXPECT_EQ(split[Counter::ShadowedLight], 2u);
        } else {
            EXPECT_EQ(split[Counter::ShadowVolumes], 0u);
            EXPECT_EQ(split[Counter::ShadowedLight], 0u);
        }
        scene.reset();
        VNT::RenderNew::releaseSharedMesh();
        engines.clear();
    }
}

TEST_F(SceneWorldTest, CasterSearchHonoursTheCasterLevel) {
    Ogre::VisualEngine& engine = startScene(true, 0);
    auto high = addChunk(V3D::Vector3(0, 0, 0));
    auto low = addChunk(V3D::Vector3(3, 0, 0));
    high->setRenderImportance(1);
    low->setRenderImportance(0);
    // A frame has to be rendered first, because it creates both the world entity and the light
    // looked up by name below.
    scene->render(engine, camera());
    Ogre::VntEntity& entity = *scene->worldEntity();
    ASSERT_EQ(entity.subEntityCount(), 2u);
    Ogre::Light* sun = engine.sceneManager->getLight("vntlight0");
    struct Case {
        int level;
        std::size_t casters;
    };
    // Levels 0 and 1 admit the chunk of importance 1 alone; level 2 admits the chunk of importance
    // 0 as well.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}}) {
        Ogre::ThrottleSettings::shadowCasterLevel = c.level;
        // A fresh list per level keeps the casters of one case out of the next count.
        std::vector<Ogre::ShadowCaster*> casters;
        entity.findShadowCasters(engine.camera, sun, casters);
        EXPECT_EQ(casters.size(), c.casters) << "level " << c.level;
        if (!casters.empty()) {
            // Sub-entities follow the order in which the chunks were added, so index 0 is the
            // important one and must be the caster that remains at the lower levels.
            EXPECT_EQ(casters[0], entity.subEntity(0));
        }
    }
}

// The scene manager's figures after each frame: the casters its search
// kept (by the caster level, none while shadows are off) and the world
// entity's sub-entities.
TEST_F(SceneWorldTest, SceneManagerCountsTheFramesCastersAndSubEntities) {
    Ogre::VisualEngine& engine = startScene(true, 0);
    Ogre::VntSceneManager& sm = *engine.sceneManager;
    EXPECT_EQ(sm.shadowCasterCount(), 0u);
    EXPECT_EQ(sm.sceneSubEntityCount(), 0u);
    auto high = addChunk(V3D::Vector3(0, 0, 0));
    auto low = addChunk(V3D::Vector3(3, 0, 0));
    high->setRenderImportance(1);
    low->setRenderImportance(0);
    struct Case {
        int level;
        std::size_t casters;
    };
    // Going back to level 2 at the end shows that the caster count is taken anew each frame and
    // can rise again. The sub-entity count stays at 2 because the level limits casting and not
    // presence.
    for (const Case& c : {Case{2, 2}, Case{0, 1}, Case{2, 2}}) {
        Ogre::ThrottleSettings::shadowCasterLevel = c.level;
        scene->render(engine, camera());
        EXPECT_EQ(sm.shadowCasterCount(), c.casters) << "level " << c.level;
        EXPECT_EQ(sm.sceneSubEntityCount(), 2u) << "level " << c.level;
    }
    // The level is still 2 from the last case, so the new chunk casts without having its
    // importance set.
    addChunk(V3D::Vector3(-3, 0, 0));
    scene->render(engine, camera());
    EXPECT_EQ(sm.shadowCasterCount(), 3u);
    EXPECT_EQ(sm.sceneSubEntityCount(), 3u);
    // A chunk taken out of the scene leaves the counts with the next frame.
    scene->chunks.pop_back();
    scene->render(engine, camera());
    EXPECT_EQ(sm.shadowCasterCount(), 2u);
    EXPECT_EQ(sm.sceneSubEntityCount(), 2u);
}

TEST_F(SceneWorldTest, LightsAreTrimmedAndTheFillLightMirrorsTheKeyLight) {
    Ogre::VisualEngine& engine = startScene();
    Ogre::SceneManager& sm = *engine.sceneManager;
    // Taken before any frame of this test, so that the final check can demand exactly one new fill
    // light.
    const int fillsBefore = countOf(readLog(), "VntGfx: created lightvntfl");
    addChunk(V3D::Vector3(0, 0, 0));
    scene->setSourceLighting(lightsOf(3));
    scene->render(engine, camera());
    EXPECT_TRUE(sm.hasLight("vntlight0"));
    EXPECT_TRUE(sm.hasLight("vntlight2"));
    // Two or more lights: no fill light.
    EXPECT_FALSE(sm.hasLight("vntfl"));
    // Going from three lights to one has to remove the two surplus lights and bring in the fill
    // light, all within the next frame.
    scene->setSourceLighting(lightsOf(1));
    scene->render(engine, camera());
    EXPECT_TRUE(sm.hasLight("vntlight0"));
    EXPECT_FALSE(sm.hasLight("vntlight1"));
    EXPECT_FALSE(sm.hasLight("vntlight2"));
    ASSERT_TRUE(sm.hasLight("vntfl"));
    const Ogre::AxisAlignedBox& bounds = scene->worldEntity()->bounds();
    ASSERT_FALSE(bounds.isNull());
    // The anchor is the middle of the bottom face of the world's bounds.
    const Ogre::Vector3 anchor(bounds.getCenter().x, bounds.getMinimum().y, bounds.getCenter().z);
    const Ogre::Vector3 key = sm.getLight("vntlight0")->getDerivedPosition(true);
    const Ogre::Vector3 fill = sm.getLight("vntfl")->getDerivedPosition(true);
    // A sum of twice the anchor means the fill light is the key light reflected through that
    // point. With an anchor of (0, -1, 0) and a key at (2, 9, 5), the fill would be at (-2, -11,
    // -5).
    EXPECT_TRUE((key + fill).positionEquals(anchor * 2, 1e-3f)) << key << " " << fill;
    EXPECT_EQ(countOf(readLog(), "VntGfx: created lightvntfl"), fillsBefore + 1);
}

TEST_F(SceneWorldTest, BrightnessIsClamped) {
    Ogre::VisualEngine& engine = startScene();
    Ogre::SceneManager& sm = *engine.sceneManager;
    struct Case {
        float given, used;
    };
    // The range is 0.05 to 5. Zero and negative values end at the lower bound, so the light does
    // not go fully dark, and 2 passes unchanged.
    const Case cases[] = {{10, 5}, {0, 0.05f}, {-3, 0.05f}, {2, 2}};
    for (const Case& c : cases) {
        // The same scene is rendered for each case, so the existing light must take on the new
        // brightness.
        scene->lightingInputs.brightness = c.given;
        scene->render(engine, camera());
        const Ogre::ColourValue diffuse = sm.getLight("vntlight0")->getDiffuseColour();
        EXPECT_NEAR(diffuse.r, c.used, 1e-4f) << c.given;
    }
}

TEST_F(SceneWorldTest, DetailSwitchesAtEightyUnitsAhead) {
    Ogre::VisualEngine& engine = startScene();
    // The camera is at z = 10, so the chunks lie 79.9 and exactly 80 units ahead. Detail 1 at
    // exactly 80 makes the limit inclusive. Two mesh levels are needed, as with one there would be
    // no second detail to switch to.
    auto nearChunk = addChunk(V3D::Vector3(0, 0, 10 - 79.9f), 2);
    auto farChunk = addChunk(V3D::Vector3(0, 0, 10 - 80.0f), 2);
    scene->render(engine, camera());
    ASSERT_EQ(scene->worldEntity()->subEntityCount(), 2u);
    EXPECT_EQ(scene->worldEntity()->subEntity(0)->getDetail(), 0);
    EXPECT_EQ(scene->worldEntity()->subEntity(1)->getDetail(), 1);
}

TEST_F(SceneWorldTest, RemovedChunksLoseTheirSubEntities) {
    Ogre::VisualEngine& engine = startScene();
    addChunk(V3D::Vector3(0, 0, 0));
    scene->render(engine, camera());
    ASSERT_EQ(scene->worldEntity()->subEntityCount(), 1u);
    // The first chunk stays throughout while a second one comes and goes at x 0 to 6. A sub-entity
    // left behind in any cycle would raise the count, and ASSERT stops the test at the first such
    // cycle.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        addChunk(V3D::Vector3(float(cycle % 7), 0, 0));
        scene->render(engine, camera());
        ASSERT_EQ(scene->worldEntity()->subEntityCount(), 2u) << cycle;
        scene->chunks.pop_back();
        scene->render(engine, camera());
        ASSERT_EQ(scene->worldEntity()->subEntityCount(), 1u) << cycle;
    }
}

TEST_F(SceneWorldTest, MaterialsAreNamedInTurnWithAPassPerLevel) {
    start();
    VNT::RenderNew::Material a, b;
    a.addColorLevel(1, 0, 0, 0, 0, 0, 0);
    b.addColorLevel(0, 1, 0, 0, 0, 0.5f, 0);
    b.addColorLevel(0, 0, 1, 0, 0, 0, 0);
    b.addColorLevel(0, 0, 1, 0, 0, 0, 0.5f);
    VNT::RenderNew::MaterialUse use;
    use.meshKind = VNT::RenderBase::MeshBrick;
    // The build order matters, because names are numbered in the order of building. The number is
    // read back from the first name since earlier builds in the process may have used some up.
    VNT::RenderNew::buildSceneGraphMaterial(a, use);
    VNT::RenderNew::buildSceneGraphMaterial(b, use);
    const Ogre::MaterialPtr& ma = *a.getLevel(0)->sceneMaterial;
    const Ogre::MaterialPtr& mb = *b.getLevel(0)->sceneMaterial;
    ASSERT_EQ(ma->getName()[0], 'm');
    const int n = std::stoi(ma->getName().substr(1));
    EXPECT_EQ(mb->getName(), "m" + std::to_string(n + 1));
    EXPECT_EQ(ma->getTechnique(0)->getNumPasses(), 1u);
    // Three levels and a reflection pass for level 0's reflectance.
    EXPECT_EQ(mb->getTechnique(0)->getNumPasses(), 4u);
    // Pass 2 belongs to the third level, whose last argument of 0.5 leaves an alpha of 0.5. The
    // reflection pass therefore does not come before it. Depth writes are off so that the surface
    // does not block what is drawn behind it later.
    const Ogre::Pass* transparent = mb->getTechnique(0)->getPass(2);
    EXPECT_FALSE(transparent->getDepthWriteEnabled());
    EXPECT_FLOAT_EQ(transparent->getDiffuse().a, 0.5f);
    EXPECT_EQ(ma->getTechnique(0)->getPass(0)->getShininess(), 18.0f);
}

}  // namespace
