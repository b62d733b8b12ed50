// Sky-box materials from six files of any names: content-cache files carry
// no extension and are read as they are, without being renamed.
#include "EngineFixture.h"

#include "Rendering/scenegraph/SkyBoxMaterial.h"

#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class SkyBoxMaterialTest : public sgt::EngineTest {};

TEST_F(SkyBoxMaterialTest, FacesWithoutExtensionsLoadUnderTheirOwnNames) {
    start();
    namespace fs = std::filesystem;
    // A dot in a folder's name is no file extension.
    for (const char* cache : {"skycache", "sky.cache"}) {
        const fs::path folder = fs::path(::testing::TempDir()) / cache;
        fs::create_directories(folder);
        std::vector<std::string> faces;
        for (const char* face : {"ft", "bk", "lf", "rt", "up", "dn"}) {
            const fs::path copy = folder / (std::string("3f2a9c") + face);
            fs::copy_file(std::string(VANTOR_CONTENT_FOLDER) + "/sky/null_plainsky512_" + face + ".jpg", copy,
                          fs::copy_options::overwrite_existing);
            faces.push_back(copy.string());
        }
        Ogre::MaterialPtr material = Ogre::createSkyBoxMaterial(std::string("skycachetest-") + cache, faces);
        ASSERT_TRUE(material) << cache;
        const Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        ASSERT_EQ(unit->getNumFrames(), 6u) << cache;
        for (unsigned i = 0; i < 6; ++i) {
            EXPECT_EQ(unit->getFrameTextureName(i), faces[i]);
            Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(faces[i], "General");
            ASSERT_TRUE(texture) << faces[i];
            EXPECT_EQ(texture->getWidth(), 512u);
            // The file is still where it was, under its name.
            EXPECT_TRUE(fs::exists(faces[i]));
        }
        EXPECT_THROW(
            Ogre::createSkyBoxMaterial(std::string("skycachetest2-") + cache, std::vector<std::string>(5, faces[0])),
            Ogre::Exception);
    }
}

}  // namespace
