// What the render chunks of one view reach through it: the view's scene
// manager, its render factory and texture manager, its part-surface
// textures, its shared part materials and the texture scale of the process.
#pragma once

#include "Rendering/chunks/SceneManager.h"
#include "Rendering/materials/PartMaterialCache.h"
#include "Rendering/materials/RenderFactory.h"
#include "Rendering/materials/SurfaceTextureSet.h"

namespace V3D {
class TextureManager;
}

namespace VNT::RenderBase {

class RenderView {
public:
    RenderView(SceneManager& sceneManager, RenderFactory& factory, V3D::TextureManager* textureManager)
        : sceneManager(sceneManager),
          factory(factory),
          textureManager(textureManager),
          surfaceTextures(factory, textureManager),
          materials(factory, surfaceTextures) {}
    RenderView(const RenderView&) = delete;
    RenderView& operator=(const RenderView&) = delete;

    SceneManager& sceneManager;
    RenderFactory& factory;
    V3D::TextureManager* textureManager;
    SurfaceTextureSet surfaceTextures;
    PartMaterialCache materials;
    // 1, or 0.5 on machines with little video memory: content-cache
    // textures load reduced.
    float textureScale = 1.0f;
};

}  // namespace VNT::RenderBase
