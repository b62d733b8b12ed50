#include "Rendering/scenegraph/TextureFile.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <fstream>
#include <memory>

namespace Ogre {

TexturePtr loadTextureFile(const std::string& path) {
    const String group = ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    TextureManager& textures = TextureManager::getSingleton();
    if (TexturePtr existing = textures.getByName(path, group))
        return existing;
    auto* file = new std::ifstream(path, std::ios::binary);
    if (!*file) {
        delete file;
        OGRE_EXCEPT(Exception::ERR_FILE_NOT_FOUND, "Cannot open texture file '" + path + "'", "loadTextureFile");
    }
    // The stream owns and closes the file.
    DataStreamPtr stream(new FileStreamDataStream(path, file, true));
    Image image;
    // The extension is the file name's own: a dot in a folder's name is not
    // one (a file without an extension is recognised by its contents).
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool named = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    image.load(stream, named ? path.substr(dot + 1) : String());
    return textures.loadImage(path, group, image, TEX_TYPE_2D, MIP_DEFAULT, 1.0f, false, PF_UNKNOWN);
}

}  // namespace Ogre
