// The scene-graph library's names that our headers use only by pointer,
// reference or in function declarations. Its own headers run to megabytes
// of text each (its forward-declaration header alone pulls most of the
// standard library), so a header that needs no complete type declares the
// names here and the sources that use the objects include the library.
#pragma once

namespace Ogre {

template <typename T>
class SharedPtr;

class AxisAlignedBox;
class Material;
class Mesh;
class Texture;

typedef SharedPtr<Material> MaterialPtr;
typedef SharedPtr<Mesh> MeshPtr;
typedef SharedPtr<Texture> TexturePtr;

}  // namespace Ogre
