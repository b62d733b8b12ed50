// The part-surface textures of one view: the surface atlas of the plain
// bricks, the grey surface sheet tinted per colour, and the face texture.
// Made with the view's texture manager; they load on first use.
#pragma once

#include "Rendering/materials/RenderFactory.h"
#include "Rendering/materials/TextureProxy.h"

namespace V3D {
class TextureManager;
}

namespace VNT::RenderBase {

class SurfaceTextureSet {
public:
    // The file names are content names below the asset folder.
    static constexpr const char* kSurfaces = "textures\\surfaces.png";
    static constexpr const char* kSurfacesStrip = "textures\\SurfacesStrip.png";
    static constexpr const char* kFaceTexture = "textures\\DaskTex.png";

    SurfaceTextureSet(RenderFactory& factory, V3D::TextureManager* manager);

    V3D::TextureManager* textureManager() const { return manager_; }

    TextureProxyRef surfacesStrip;
    TextureProxyRef surfaces;
    TextureProxyRef faceTexture;
    // Not used by the part proxies.
    TextureProxyRef spare;

private:
    V3D::TextureManager* manager_;
};

}  // namespace VNT::RenderBase
