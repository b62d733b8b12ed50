/*
 * Makes the proxies of one view's surface textures through the given factory; spare stays null,
 * and the manager is held as a plain pointer that must outlive its users.
 */
#include "Rendering/materials/SurfaceTextureSet.h"

#include "core/content/ContentProvider.h"

namespace VNT::RenderBase {

SurfaceTextureSet::SurfaceTextureSet(RenderFactory& factory, V3D::TextureManager* manager) : manager_(manager) {
    surfaces = factory.createTextureProxy(manager, ContentProvider::assetFile(kSurfaces), true);
    faceTexture = factory.createTextureProxy(manager, ContentProvider::assetFile(kFaceTexture), false);
    surfacesStrip = factory.createMegaTextureProxy(manager, ContentProvider::assetFile(kSurfacesStrip));
}

}  // namespace VNT::RenderBase
