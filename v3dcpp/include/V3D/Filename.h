// Splitting a file name into root, folders, base and extension.
#pragma once

#include "V3D/Array.h"

#include <string>

namespace V3D {

// "\" and "/" are both separators. The root is "X:" or "X:" and a separator
// for a drive name, two separators for a share name, one for an absolute
// path, else empty. The extension follows the last point after the last
// separator (without the point); the base is the name after the last
// separator; path receives the folder names in between. Every output is
// cleared first.
//   C:\dir\sub\name.tga  ->  "C:\", {"dir", "sub"}, "name", "tga"
void parseFilename(const std::string& filename, std::string& root, Array<std::string>& path, std::string& base,
                   std::string& ext);

}  // namespace V3D
