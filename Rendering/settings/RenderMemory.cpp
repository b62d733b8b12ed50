/*
 * Adds the V3D and Ogre byte counts into one total for textures and one for vertex data.
 */
#include "Rendering/settings/RenderMemory.h"

#include "Rendering/scenegraph/EngineMemory.h"

#include "GLV3D/Texture.h"
#include "GLV3D/VARArea.h"

namespace {

// A negative count becomes 0, as the unsigned cast would make it huge.
std::uint64_t nonNegative(int bytes) { return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0; }

}  // namespace

std::uint64_t renderedTextureBytes() {
    return nonNegative(V3D::Texture::totalTextureBytes()) + Ogre::engineTextureBytes();
}

std::uint64_t renderedVertexBytes() {
    return nonNegative(V3D::VARArea::totalAllocatedBytes()) + Ogre::engineVertexBytes();
}
