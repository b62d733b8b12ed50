/*
 * Hands out shared materials by key, building one only when no live material has the same key.
 * Both getters hold the mutex across lookup, build and store, so two threads asking for one key
 * get the same material.
 */
#include "Rendering/materials/PartMaterialCache.h"

#include "core/BrickColor.h"

namespace VNT::RenderBase {

MaterialRef PartMaterialCache::make(const TextureProxyRef& texture, float transparency, float reflectance) {
    MaterialRef material = factory_.createMaterial();
    // The level colour is white, which leaves the colouring to the tinted texture or the mesh.
    if (transparency != 1.0f)
        material->addTexturedLevel(texture, 1.0f, 1.0f, 1.0f, 0.9f, 50.0f, reflectance, transparency);
    else
        material->addEmptyLevel();
    ++builds_;
    return material;
}

MaterialRef PartMaterialCache::getPartMaterial(int brickColour, float transparency, float reflectance) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A slot outlives its material: once the last user lets go, the expired entry is filled again
    // below.
    std::weak_ptr<MaterialBase>& slot = partMaterials_[Key{brickColour, transparency, reflectance}];
    if (MaterialRef live = slot.lock())
        return live;
    TextureProxyRef tinted;
    if (surfaces_.surfaces)
        tinted = surfaces_.surfaces->makeShaded(BrickColor(brickColour).color3(), nullptr);
    MaterialRef material = make(tinted, transparency, reflectance);
    slot = material;
    return material;
}

MaterialRef PartMaterialCache::getPlainBrickMaterial(float transparency, float reflectance) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The separate map is needed because a part of colour 194 would have an equal key.
    std::weak_ptr<MaterialBase>& slot = brickMaterials_[Key{kPlainBrickColour, transparency, reflectance}];
    if (MaterialRef live = slot.lock())
        return live;
    MaterialRef material = make(surfaces_.surfacesStrip, transparency, reflectance);
    slot = material;
    return material;
}

}  // namespace VNT::RenderBase
