// The render scene of the scene-graph path: every render chunk becomes a
// sub-entity of one world entity hung from the node "vntroot"; meshes
// become sub-meshes of the shared vertex buffer (or separate ones), and
// materials library materials. Lights are rebuilt from the lighting each
// frame (a point light per shadowed light, placed around the world's
// bounds, and a fill light opposite a single one), stencil shadows follow
// the quality, and the frame ends by updating the render window.
#pragma once

#include "Rendering/chunks/Chunk.h"
#include "Rendering/core/RenderSceneBase.h"
#include "Rendering/mesh/Mesh.h"
#include "Rendering/scenegraph/PassTriangleCounter.h"
#include "Rendering/scenegraph/VntEntity.h"

#include "GLV3D/Lighting.h"
#include "GLV3D/SceneRenderOptions.h"
#include "world/lighting/LightingParameters.h"

#include <OgreMesh.h>

#include <limits>
#include <map>
#include <memory>

namespace Ogre {
class VisualEngine;
class VntSceneNode;
}  // namespace Ogre

namespace VNT::RenderNew {

class Material;

class RenderScene : public RenderBase::RenderSceneBase {
public:
    // What the view copies from the Lighting service.
    struct LightingInputs {
        V3D::Color4 shadowColour{0, 0, 0, 1};
        V3D::Color3 colourShiftTop{0, 0, 0}, colourShiftBottom{0, 0, 0};
        float brightness = 1;
        V3D::Color3 ambient{0, 0, 0};
        // Light, specular, fill, fill specular and fill colour factors.
        V3D::Color3 factors[5] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    };

    RenderScene();
    ~RenderScene() override;

    void updateLighting(const V3D::SkyRef& sky, const V3D::LightingParameters& parameters,
                        const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom) override;
    // Keeps the sky's state; chooses the quality level again.
    void setSourceLighting(const V3D::LightingRef& lighting);
    // This scene draws through an engine; the device form throws.
    void render(V3D::RenderDevice& device, const V3D::GCamera& camera) override;
    void render(Ogre::VisualEngine& engine, const V3D::GCamera& camera);
    // Drops the scene's library objects (before the engine shuts down).
    void shutDown();

    // The lights of the effective lighting (done by render).
    void updateLights(Ogre::VisualEngine& engine);

    // The detail level of a chunk of a two-level mesh: 1 from 80 units of
    // depth along the view on, else 0 (NaN gives 0).
    static int detailFor(int levelCount, float depth);

    LightingInputs lightingInputs;
    bool shadowsOn() const { return quality_.useShadows; }
    Ogre::VntEntity* worldEntity() const { return worldEntity_; }
    // The triangles of the last drawn frame by pass (all 0 before one).
    Ogre::PassTriangleCounter::Split lastFramePasses() const;
    Ogre::VntSceneNode* worldNode() const { return worldNode_; }

private:
    struct ChunkEntry {
        std::weak_ptr<RenderBase::Chunk> chunk;
        Ogre::VntSubEntity* subEntity = nullptr;
    };

    void recomputeQuality() override;

    // The passes of a frame, in the order render runs them.
    void setShadowTechnique(Ogre::SceneManager& sm) const;
    void placeCamera(Ogre::VisualEngine& engine, const V3D::GCamera& camera);
    void prepareWorldNode(Ogre::VisualEngine& engine);
    void prepareWorldEntity();
    void dropRemovedChunks();
    // The world entity takes the shared mesh (uploaded first when due).
    void giveSharedMesh();
    // One chunk's sub-entity: its level for the depth along the view, the
    // level's sub-mesh and material built when due, its place.
    void drawChunk(Ogre::VisualEngine& engine, const RenderBase::ChunkRef& chunk, const V3D::Vector3& eye,
                   const V3D::Vector3& look);
    void setWorldEntityFrame(Ogre::VisualEngine& engine);
    // Updates the render window, its triangles counted by pass.
    void updateWindow(Ogre::VisualEngine& engine);

    // The steps of drawChunk.
    static void liftDecal(const RenderBase::Mesh& mesh);
    void buildLevel(Ogre::VisualEngine& engine, RenderBase::Mesh::Level& level);
    static Ogre::SubMesh* subMeshOf(const RenderBase::Mesh::Level& level, bool sharedMode);
    // Builds the library material the first time; true when it did.
    static bool buildMaterialOnce(Material& material, const RenderBase::Chunk& chunk, const RenderBase::Mesh& mesh,
                                  const RenderBase::Mesh::Level& level);
    // The chunk's sub-entity, made (and the world bounds grown) the first
    // time; a rebuilt level's sub-mesh is given to it.
    Ogre::VntSubEntity* subEntityOf(const RenderBase::ChunkRef& chunk, const RenderBase::Mesh& mesh,
                                    const RenderBase::Mesh::Level& level, Ogre::SubMesh* subMesh,
                                    const V3D::Vector3& position, int detail, bool rebuilt, bool sharedMode);
    void growWorldBounds(const RenderBase::Mesh::Level& level, Ogre::SubMesh* subMesh, const V3D::Vector3& p,
                         bool sharedMode);

    Ogre::SceneManager* sceneManager_ = nullptr;
    Ogre::VntSceneNode* worldNode_ = nullptr;
    Ogre::VntEntity* worldEntity_ = nullptr;
    Ogre::MaterialPtr defaultMaterial_;
    Ogre::MeshPtr dummyMesh_;
    std::map<const RenderBase::Chunk*, ChunkEntry> subEntities_;
    std::unique_ptr<Ogre::PassTriangleCounter> passCounter_;
};

}  // namespace VNT::RenderNew
