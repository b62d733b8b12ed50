/*
 * Loads six face images as textures and gathers them as the frames of one unlit texture unit. The
 * overload that takes a folder only builds the six paths and hands them to the overload that does
 * the work.
 */
#include "Rendering/scenegraph/SkyBoxMaterial.h"

#include "Rendering/scenegraph/TextureFile.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <vector>

namespace Ogre {

MaterialPtr createSkyBoxMaterial(const std::string& materialName, const std::string& folder, const std::string& prefix,
                                 const std::string& extension) {
    static const char* const suffixes[6] = {"_ft", "_bk", "_lf", "_rt", "_up", "_dn"};
    std::vector<std::string> faces;
    for (const char* suffix : suffixes)
        faces.push_back(folder + prefix + suffix + extension);
    return createSkyBoxMaterial(materialName, faces);
}

MaterialPtr createSkyBoxMaterial(const std::string& materialName, const std::vector<std::string>& faces) {
    if (faces.size() != 6)
        OGRE_EXCEPT(Exception::ERR_INVALIDPARAMS, "A sky box needs six faces", "createSkyBoxMaterial");
    std::vector<String> names;
    for (const std::string& path : faces) {
        // The texture is registered under its path, so the same string serves below as the frame's
        // name.
        loadTextureFile(path);
        names.push_back(path);
    }
    MaterialManager& materials = MaterialManager::getSingleton();
    MaterialPtr material = materials.getByName(materialName, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    if (!material)
        material = materials.create(materialName, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Pass* pass = material->getTechnique(0)->getPass(0);
    // A material found by name may still hold units from an earlier call; clearing them makes a
    // repeated call replace the faces instead of adding a second unit.
    pass->removeAllTextureUnitStates();
    pass->setLightingEnabled(false);
    pass->createTextureUnitState()->setAnimatedTextureName(names);
    return material;
}

}  // namespace Ogre
