// The shared materials of parts: one per (brick colour, transparency,
// reflectance) for parts drawn in their own colour, and one per
// (transparency, reflectance) for plain bricks, whose colour is in the mesh.
// A cache belongs to one view, because its materials hold that view's
// texture proxies; it keeps only weak references, so a material lives as
// long as a chunk uses it.
#pragma once

#include "Rendering/materials/Material.h"
#include "Rendering/materials/RenderFactory.h"
#include "Rendering/materials/SurfaceTextureSet.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace VNT::RenderBase {

class PartMaterialCache {
public:
    // The colour number plain-brick keys carry.
    static constexpr int kPlainBrickColour = 194;

    PartMaterialCache(RenderFactory& factory, SurfaceTextureSet& surfaces) : factory_(factory), surfaces_(surfaces) {}

    // A level textured with the surface sheet tinted in the colour, or one
    // default level when the transparency is exactly 1.
    MaterialRef getPartMaterial(int brickColour, float transparency, float reflectance);
    // The same with the surface atlas and no tint.
    MaterialRef getPlainBrickMaterial(float transparency, float reflectance);

    // Materials made so far.
    int builds() const { return builds_; }

private:
    using Key = std::tuple<int, float, float>;
    using Map = std::map<Key, std::weak_ptr<MaterialBase>>;
    MaterialRef make(const TextureProxyRef& texture, float transparency, float reflectance);

    RenderFactory& factory_;
    SurfaceTextureSet& surfaces_;
    Map partMaterials_;
    Map brickMaterials_;
    std::recursive_mutex mutex_;
    int builds_ = 0;
};

}  // namespace VNT::RenderBase
