/*
 * Drives a RenderScene on a headless OpenGL device that records its calls, and checks which
 * quality switches, lights, draw lists and passes come out. Tests set the state first, through
 * updateLighting, setQuality and chunks pushed straight into the scene, and then call cullAndSort
 * or render. They read the outcome from the scene's lists and stats, from the lighting it hands
 * back, or from the recorded calls. The camera keeps its default pose, in which visible chunks lie
 * at negative z.
 */
#include "Rendering/scene/RenderScene.h"

#include "Rendering/materials/RenderFactory.h"
#include "Rendering/shapes/PBBMesh.h"
#include "Rendering/StaticChunk.h"

#include "glv3dcpp/HeadlessDevice.h"

#include "V3D/GCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using V3D::Color3;
using V3D::GLight;
using V3D::Vector3;
using VNT::Render::RenderScene;
using VNT::RenderBase::MaterialRef;
using VNT::RenderBase::Mesh;
using VNT::RenderBase::MeshRef;

using PlacedChunk = rendering_test::StaticChunk;

// Two levels, finest first: 8 and 4 quad indices.
MeshRef twoLevelMesh() {
    auto mesh = std::make_shared<Mesh>();
    for (int count : {8, 4}) {
        auto level = std::make_shared<Mesh::Level>(Mesh::kQuads);
        // A new vertex is added for each index, so the levels share none. The points lie on one
        // line, which is enough because the tests compare index counts and never look at the
        // shape.
        for (int i = 0; i < count; ++i)
            level->indices.push_back(Mesh::addVertex(Vector3(float(i), 0, 0), Vector3(0, 1, 0), V3D::Vector2(0, 0)));
        mesh->levels.push_back(level);
    }
    return mesh;
}

// Members are destroyed in reverse order of declaration, so gl, declared first, outlives the
// factory, the scene and the camera. The destructor body runs before any of them goes.
class Scene : public ::testing::Test {
protected:
    Scene() {
        // The clip tests depend on this distance: a chunk at z = -500 is inside it and one at z =
        // -2000 is beyond it.
        camera.setFarPlaneZ(1000.0f);
        scene.setMaxLightsForTesting(8);
    }
    // Vertex areas made on the recorded driver go with it.
    ~Scene() override {
        // The scene drops its chunks before the vertex areas are cleaned up, so it holds no chunk
        // that could still refer to them.
        scene.chunks.clear();
        V3D::VARArea::cleanupAllVARAreas();
        // Mesh::addVertex is static, so its vertices outlive a single fixture. Marking the arrays
        // dirty keeps the next test from relying on areas that were just removed.
        VNT::RenderBase::Mesh::setArraysDirty();
    }
    // Makes a material with a single red level. Note the order: addColorLevel takes the
    // reflectance before the transparency, the reverse of the parameters here.
    MaterialRef material(float transparency, float reflectance = 0.0f) {
        MaterialRef m = factory.createMaterial();
        m->addColorLevel(1, 0, 0, 0, 0, reflectance, transparency);
        return m;
    }
    // Adds a chunk to the scene and also returns it, so that a test can compare it with what the
    // scene lists later. Without a mesh the chunk gets a PBBMesh built from (1, 1, 1).
    std::shared_ptr<PlacedChunk> place(const MaterialRef& m, const Vector3& at, MeshRef mesh = nullptr) {
        auto chunk = std::make_shared<PlacedChunk>(
            m, mesh ? mesh : std::make_shared<VNT::ViewNew::PBBMesh>(Vector3(1, 1, 1), 0), at, 0.0f, 1.0f);
        scene.chunks.push_back(chunk);
        return chunk;
    }
    // The six faces are default-constructed references, so the sky needs no texture files.
    static V3D::SkyRef plainSky() {
        const V3D::TextureRef faces[6];
        return std::make_shared<V3D::Sky>(nullptr, faces, nullptr, false, V3D::Sky::Celestial(), "");
    }
    // Counts the recorded glClear calls whose mask includes the colour bit. Clears of depth or
    // stencil alone do not count, and the test for empty arguments guards the read of args[0].
    int colourClears() const {
        int n = 0;
        for (const auto& call : gl.recorder->calls())
            if (call.name == "glClear" && !call.args.empty() && (int(call.args[0]) & GL_COLOR_BUFFER_BIT))
                ++n;
        return n;
    }

    testing_gl::HeadlessDevice gl;
    VNT::RenderBase::RecordingRenderFactory factory;
    RenderScene scene;
    V3D::GCamera camera;
};

TEST_F(Scene, ShadingDecidesSkyAndFillLights) {
    struct Case {
        float shading;
        bool sky;
        bool fill;
    };
    // The values sit on both sides of the two thresholds: the sky comes on at 10 and the fill
    // lights at 30, and both bounds are inclusive.
    const Case cases[] = {{9.9f, false, false}, {10.0f, true, false}, {29.0f, true, false}, {30.0f, true, true}};
    // The two ambient colours must differ here, since equal ones add no fill light and the last
    // case would then count 1 instead of 3.
    scene.updateLighting(plainSky(), V3D::LightingParameters(), Color3(0.4f, 0.4f, 0.4f), Color3(0.2f, 0.2f, 0.2f));
    for (const Case& c : cases) {
        scene.setQuality(c.shading, 50, false, 0);
        EXPECT_EQ(scene.quality().drawSky, c.sky) << c.shading;
        EXPECT_EQ(scene.quality().highQuality, c.fill) << c.shading;
        // Drops the calls of earlier cases, so that the count below covers a single render.
        gl.recorder->clear();
        scene.render(gl.device, camera);
        // With the sky drawn the colour buffer is left uncleared.
        EXPECT_EQ(colourClears(), c.sky ? 0 : 1) << c.shading;
        // Depth 0 means that render popped as many device states as it pushed.
        EXPECT_EQ(gl.device.stateStackDepth(), 0);
        // One shadowed light in slot 0 of the base pass (no shadows), then
        // the two fill lights.
        EXPECT_EQ(scene.applyBaseLighting(gl.device, true), c.fill ? 3 : 1) << c.shading;
    }
    // Equal ambient top and bottom add no fill light.
    scene.updateLighting(nullptr, V3D::LightingParameters(), Color3(0.3f, 0.3f, 0.3f), Color3(0.3f, 0.3f, 0.3f));
    // Shading is still 30 from the last case, so fill lights remain enabled. The drop from 3
    // lights to 1 comes from the ambient colours alone.
    EXPECT_EQ(scene.applyBaseLighting(gl.device, true), 1);
}

TEST_F(Scene, ShadingIsClampedAndRepeatsChangeNothing) {
    // Both values read -1 until the first setQuality, which is outside the clamped shading range
    // of 0 to 100.
    EXPECT_EQ(scene.getShadingQuality(), -1.0f);
    EXPECT_EQ(scene.getDetail(), -1.0f);
    scene.setQuality(-5, 20, false, 0);
    EXPECT_EQ(scene.getShadingQuality(), 0.0f);
    scene.setQuality(250, 20, false, 0);
    EXPECT_EQ(scene.getShadingQuality(), 100.0f);
    // The handle is kept to compare identity. A request for 300 clamps to the 100 already in
    // force, so the same lighting object must remain; turning shadows on at the same shading must
    // replace it.
    const auto effective = scene.effectiveLighting();
    scene.setQuality(300, 20, false, 0);
    EXPECT_EQ(scene.effectiveLighting(), effective);
    scene.setQuality(100, 20, true, 0);
    EXPECT_NE(scene.effectiveLighting(), effective);
    EXPECT_EQ(scene.getDetail(), 20.0f);
}

TEST_F(Scene, ShadowsKeepOnlyTheBrightestLight) {
    // Equal ambient colours keep fill lights out of this test, leaving the one shadowed light.
    scene.updateLighting(nullptr, V3D::LightingParameters(), Color3(0, 0, 0), Color3(0, 0, 0));
    // Requested with one shadowed light: shadows on.
    scene.setQuality(50, 50, true, 0);
    EXPECT_TRUE(scene.quality().useShadows);
    // With shadows on, the light is left out of the first pass and added by a later one. Without
    // them the first pass carries it, as the second half checks.
    EXPECT_FALSE(scene.quality().lightsInFirstPass);
    EXPECT_EQ(scene.effectiveLighting()->shadowedLightArray.size(), 1u);
    EXPECT_TRUE(scene.effectiveLighting()->lightArray.empty());
    // No light array: the lit pass redraws with full lighting.
    EXPECT_FALSE(scene.quality().additiveLightPasses);
    scene.setQuality(50, 50, false, 0);
    EXPECT_FALSE(scene.quality().useShadows);
    EXPECT_TRUE(scene.quality().lightsInFirstPass);
}

TEST_F(Scene, TransparentChunksCastNoShadow) {
    struct Case {
        float transparency;
        bool casts;
    };
    // A transparency of 0.25 still casts and 0.3 does not, so the limit lies between them or at
    // 0.25 itself.
    const Case cases[] = {{0.3f, false}, {0.25f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        // Chunks stay in the scene between cases, so the previous one must go for the count to be
        // 0 or 1.
        scene.chunks.clear();
        place(material(c.transparency), Vector3(0, 0, -10));
        scene.cullAndSort(gl.device, camera);
        EXPECT_EQ(scene.shadowCasters().size(), c.casts ? 1u : 0u) << c.transparency;
    }
}

TEST_F(Scene, LevelsGoToTheirLists) {
    place(material(0.0f, 0.5f), Vector3(0, 0, -10));  // opaque and reflective
    place(material(0.5f, 0.5f), Vector3(0, 0, -20));  // transparent only
    place(material(0.5f), Vector3(0, 0, -5));         // transparent, nearer
    place(material(0.0f), Vector3(0, 0, -30));        // opaque
    scene.cullAndSort(gl.device, camera);
    EXPECT_EQ(scene.opaqueList().size(), 2u);
    // The first chunk is the one listed. It is in the opaque list as well, while the second has
    // the same reflectance but is transparent and stays out.
    EXPECT_EQ(scene.reflectiveList().size(), 1u);
    // An ASSERT, because the next check indexes both entries. Keys grow towards the camera: the
    // chunk at z = -20 has a smaller key than the one at z = -5.
    ASSERT_EQ(scene.transparentList().size(), 2u);
    // Farthest first.
    EXPECT_LT(scene.transparentList()[0]->depthKey, scene.transparentList()[1]->depthKey);
    EXPECT_EQ(scene.stats().opaqueItems, 2);
}

TEST_F(Scene, ChunksOutsideTheClipRangeAreNotDrawn) {
    auto behind = place(material(0.0f), Vector3(0, 0, 10));     // wholly behind the near plane
    auto beyond = place(material(0.0f), Vector3(0, 0, -2000));  // beyond the far plane
    scene.cullAndSort(gl.device, camera);
    EXPECT_TRUE(scene.opaqueList().empty());
    // The one behind may still cast a shadow; the far one is too far.
    ASSERT_EQ(scene.shadowCasters().size(), 1u);
    // Caster entries carry their own frame, so the translation tells which of the two chunks was
    // kept.
    EXPECT_EQ(scene.shadowCasters()[0].frame.translation, behind->frame.translation);
}

TEST_F(Scene, DetailPicksTheMeshLevel) {
    struct Case {
        float detail;
        std::size_t indices;
    };
    // 0: the coarsest level everywhere; 100: the finest.
    const Case cases[] = {{0.0f, 4u}, {100.0f, 8u}};
    const MeshRef mesh = twoLevelMesh();
    // Halfway to the far plane, so the chunk is drawn in both cases and detail alone decides the
    // level.
    place(material(0.0f), Vector3(0, 0, -500), mesh);
    for (const Case& c : cases) {
        scene.setQuality(50, c.detail, false, 0);
        scene.cullAndSort(gl.device, camera);
        ASSERT_EQ(scene.opaqueList().size(), 1u);
        EXPECT_EQ(scene.opaqueList()[0]->meshLevel->indices.size(), c.indices) << c.detail;
    }
}

TEST_F(Scene, ShadowExtrusionFollowsTheFarDistance) {
    struct Case {
        float far;
        float extrusion;
    };
    // The result is not a fixed fraction of the distance: it is a tenth for 100000 but a fifth for
    // 1000.
    const Case cases[] = {{100000.0f, 10000.0f}, {1000.0f, 200.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RenderScene::shadowExtrusion(c.far), c.extrusion) << c.far;
}

TEST_F(Scene, ShadowedFrameDrawsVolumesAndRestoresState) {
    scene.updateLighting(nullptr, V3D::LightingParameters(), Color3(0.2f, 0.2f, 0.2f), Color3(0.2f, 0.2f, 0.2f));
    scene.setQuality(50, 50, true, 0);
    // An opaque chunk is needed: it casts a shadow and gives both the base and the light pass
    // triangles to count.
    place(material(0.0f), Vector3(0, 0, -10));
    gl.device.beginFrame();
    scene.render(gl.device, camera);
    gl.device.endFrame();
    EXPECT_EQ(gl.device.stateStackDepth(), 0);
    EXPECT_GT(scene.stats().basePassTriangles, 0);
    EXPECT_GT(scene.stats().lightPassTriangles, 0);
    // Stencil work may be set up through the core call or through the two-sided extension. Either
    // satisfies the test, so it does not depend on which one the device offers.
    EXPECT_GE(gl.recorder->count("glStencilOp") + gl.recorder->count("glActiveStencilFaceEXT"), 1);
}

}  // namespace
