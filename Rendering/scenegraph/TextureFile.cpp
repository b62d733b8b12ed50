#include "Rendering/scenegraph/TextureFile.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <fstream>
#include <memory>

namespace Ogre {

TexturePtr loadTextureFile(const std::string& path)
{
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
    const size_t dot = path.find_last_of('.');
    image.load(stream, dot == std::string::npos ? String() : path.substr(dot + 1));
    return textures.loadImage(path, group, image, TEX_TYPE_2D, MIP_DEFAULT, 1.0f, false, PF_UNKNOWN);
}

}  // namespace Ogre
