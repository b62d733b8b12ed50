// A sky-box material from six face images in one folder, named
// prefix + "_ft", "_bk", "_lf", "_rt", "_up", "_dn" + extension: one texture
// unit whose frames 0..5 are the faces in the order the sky box draws them.
#pragma once

#include <OgreMaterial.h>

#include <string>

namespace Ogre {

// The library's file and image errors propagate.
MaterialPtr createSkyBoxMaterial(const std::string& materialName, const std::string& folder,
                                 const std::string& prefix, const std::string& extension);

}  // namespace Ogre
