// A sky-box material from six face images in one folder, named
// prefix + "_ft", "_bk", "_lf", "_rt", "_up", "_dn" + extension: one texture
// unit whose frames 0..5 are the faces in the order the sky box draws them.
#pragma once

#include "Rendering/scenegraph/LibraryNames.h"

#include <string>
#include <vector>

namespace Ogre {

// The library's file and image errors propagate.
MaterialPtr createSkyBoxMaterial(const std::string& materialName, const std::string& folder, const std::string& prefix,
                                 const std::string& extension);
// The same from six files of any names, in the order ft, bk, lf, rt, up,
// dn; each is read from its own path, whatever its name (the image's kind
// is found from its contents when the name has no extension).
MaterialPtr createSkyBoxMaterial(const std::string& materialName, const std::vector<std::string>& faces);

}  // namespace Ogre
