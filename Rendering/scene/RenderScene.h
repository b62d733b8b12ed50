// The OpenGL render scene: each frame gathers the visible chunks, sorts
// their material levels into an opaque, a reflective and a transparent
// list, and draws the sky, an ambient base pass, one stencil-shadowed lit
// pass (depth-fail counting over closed volumes), an additive cube-map
// reflection pass, the transparent geometry and the sun's lens flare.
#pragma once

#include "Rendering/chunks/Chunk.h"
#include "Rendering/core/RenderSceneBase.h"
#include "Rendering/device/DeviceMeshes.h"

#include "GLV3D/Lighting.h"
#include "GLV3D/SceneRenderOptions.h"
#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"
#include "world/lighting/LightingParameters.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace VNT::Render {

class RenderScene : public RenderBase::RenderSceneBase {
public:
    // One drawable level of one chunk this frame, or one shadow caster.
    struct DrawItem {
        V3D::CoordinateFrame frame;
        // Camera-space depth of the chunk minus its depth offset; larger is
        // nearer.
        float depthKey = 0.0f;
        RenderBase::MaterialBase::Level* level = nullptr;
        float polygonOffset = 0.0f;
        RenderBase::Mesh::LevelRef meshLevel;
        RenderBase::MeshRef mesh;
    };

    // The frame's counters, written at the end of each render.
    struct FrameStats {
        int majorStateChanges = 0, majorGLStateChanges = 0, minorStateChanges = 0, minorGLStateChanges = 0;
        int opaqueItems = 0, pushStateCalls = 0;
        int triangles = 0, shadowVolumeTriangles = 0, lightPassTriangles = 0, basePassTriangles = 0;
    };

    RenderScene();
    ~RenderScene() override;

    void updateLighting(const V3D::SkyRef& sky, const V3D::LightingParameters& parameters,
                        const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom) override;
    void render(V3D::RenderDevice& device, const V3D::GCamera& camera) override;

    // Fills the visible items and the three per-pass lists.
    void cullAndSort(V3D::RenderDevice& device, const V3D::GCamera& camera);
    // The lights of the effective lighting in the device's slots, the mean
    // ambient and, with fill lights, up to two lights for the sky's
    // two-colour ambient; answers the number of slots used.
    int applyBaseLighting(V3D::RenderDevice& device, bool includeShadowed);

    // How far shadow volumes reach: 0.2 x the far distance, at most 10000.
    static float shadowExtrusion(float farDistance);

    const std::vector<DrawItem*>& opaqueList() const { return opaque_; }
    const std::vector<DrawItem*>& reflectiveList() const { return reflective_; }
    const std::vector<DrawItem*>& transparentList() const { return transparent_; }
    const std::vector<DrawItem>& shadowCasters() const { return casters_; }
    const std::vector<RenderBase::Chunk*>& ownVolumeCasters() const { return ownVolumeCasters_; }
    const FrameStats& stats() const { return stats_; }

    // The device's number of lights for the quality step; by default read
    // from the GL each time.
    void setMaxLightsForTesting(int maxLights) { maxLightsForTesting_ = maxLights; }

private:
    void recomputeQuality() override;
    // Sorts the visible items into the opaque, reflective and transparent
    // lists.
    void sortLists();
    // One stencil-shadowed lit pass per shadowed light.
    void drawLitPasses(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes, float farDistance);
    void drawOpaque(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes);
    void drawTransparent(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes);
    void drawReflections(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes);
    void renderShadowVolumes(V3D::RenderDevice& device, const V3D::GLight& light, float farDistance);
    void drawShadowGeometry(V3D::RenderDevice& device, const V3D::GLight& light, float extrusion);
    RenderBase::DeviceMeshes& meshesFor(V3D::RenderDevice& device);

    std::vector<DrawItem> visible_;
    std::vector<DrawItem*> opaque_, reflective_, transparent_;
    std::vector<DrawItem> casters_;
    std::vector<RenderBase::Chunk*> ownVolumeCasters_;
    V3D::VARAreaRef shadowArea_;
    V3D::VAR shadowVertices_;
    std::vector<int> shadowIndices_;
    V3D::SkyRef sky_;
    FrameStats stats_;
    V3D::RenderDevice* meshDevice_ = nullptr;
    std::unique_ptr<RenderBase::DeviceMeshes> meshes_;
    int maxLightsForTesting_ = -1;
};

}  // namespace VNT::Render
