// Textures read from a file's own path (not through the library's resource
// locations), named by that path so that a second load finds the first.
#pragma once

#include "Rendering/scenegraph/LibraryNames.h"

#include <string>

namespace Ogre {

// The library's file-not-found or image errors propagate.
TexturePtr loadTextureFile(const std::string& path);

}  // namespace Ogre
