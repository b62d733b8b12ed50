// What the scene-graph engine holds in memory of the device: the bytes of
// its textures and of the vertex and index buffers of its meshes and of the
// parts' own sub-meshes. Both are 0 before the engine has started in this
// process.
#pragma once

#include <cstdint>

namespace Ogre {

std::uint64_t engineTextureBytes();
std::uint64_t engineVertexBytes();

}  // namespace Ogre
