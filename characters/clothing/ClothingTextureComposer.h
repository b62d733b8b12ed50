// Turns a downloaded clothing template (585 x 559 pixels, in the layout
// people paint) into the renderer's 408 x 408 body texture: the face blocks
// are cut out, placed in the renderer's layout, bordered with copies of their
// neighbours and patched at the corners. The result is kept next to the
// template as a PNG cache file and reused while it is newer than the
// template. Any other template size, or an unknown format, gives a fully
// transparent 8 x 8 image.
#pragma once

#include <string>

namespace VNT {

class ClothingTextureComposer {
public:
    // The path of the file to load as the body texture: the cache file, or
    // the blank file beside it.
    static std::string compose(const std::string& templatePath, const std::string& mimeType);

    // False when the cache does not exist; true when it is not older than
    // the template; otherwise deletes the stale cache and answers false.
    static bool isCacheFresh(const std::string& cachePath, const std::string& templatePath);
};

}  // namespace VNT
