// Content names come from Windows, where paths use "\" and ignore case
// ("Sounds\victory.wav"). These helpers turn such a name into a path of this
// file system.
#pragma once

#include <string>

namespace VNT {

// The name with every "\" turned into "/".
std::string toContentPath(const std::string& name);

// folder (empty, or ending with "/") followed by the name, where each part
// of the name that does not exist as written is replaced by the one entry of
// its folder whose name differs only in the case of ASCII letters. From the
// first part that matches no entry on, the rest is appended as written, so a
// missing file yields the plain path. An empty folder means the current
// directory.
std::string resolveContentPath(const std::string& folder, const std::string& name);

}  // namespace VNT
