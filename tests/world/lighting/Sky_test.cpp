/*
 * Checks how buildSkyBox turns a Sky, or none, into the images and settings of a sky box, and
 * which warnings it prints. SkyBoxes gives each test its own asset folder with the default images
 * copied in, so a test can add, replace or delete files. The image helper writes test files, skyOf
 * names them as the six faces, and Warnings collects the messages sent while it is alive.
 */
#include "world/lighting/Sky.h"

#include "core/content/ContentProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "support/TempFolder.h"
#include "V3D/GImage.h"
#include "world/lighting/Lighting.h"
#include "world/lighting/SkyBox.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Only messages of type Warning are kept, so the tests can demand an exact list.
struct Warnings : Listener<StandardOut, StandardOutMessage> {
    Warnings() { StandardOut::singleton()->addListener(this); }
    ~Warnings() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Warning)
            texts.push_back(m.message);
    }
    std::vector<std::string> texts;
};

// An asset folder with the shipped default sky and room for test images.
class SkyBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ContentProvider::assetFolder();
        std::filesystem::create_directories(folder.path + "/Sky");
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(VANTOR_FIXTURES) + "/../../content/sky"))
            std::filesystem::copy(entry.path(), folder.path + "/Sky/" + entry.path().filename().string());
        // The files are copied first, then the folder is switched and the cache cleared, so that
        // names such as a.png are looked up in this folder and not answered from an earlier test.
        ContentProvider::setAssetFolder(folder.path);
        ContentProvider::clearFileCache();
    }
    void TearDown() override {
        // The folder before may have been another test's temporary one.
        try {
            if (!previous.empty())
                ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
        }
    }

    // Size and number of channels are what the tests vary; the pixels do not matter.
    void image(const std::string& name, int width, int height, int channels) {
        V3D::GImage(width, height, channels).save(folder.path + "/Sky/" + name);
    }

    // A Sky in a data model whose six faces are the named files.
    std::shared_ptr<Sky> skyOf(const std::vector<std::string>& names) {
        auto sky = make<Sky>();
        // names[2] goes to skyboxUp and names[3] to skyboxDn; the loop reads six names, so the
        // list must hold at least six.
        TextureId* faces[] = {&sky->skyboxFt, &sky->skyboxBk, &sky->skyboxUp,
                              &sky->skyboxDn, &sky->skyboxRt, &sky->skyboxLf};
        for (std::size_t i = 0; i < 6; ++i)
            *faces[i] = ContentId::fromAssets("Sky/" + names[i]);
        sky->setParent(ServiceProvider::create<Lighting>(game.get()));
        return sky;
    }

    testing_support::TempFolder folder;
    std::string previous;
    OpenDataModel game;
};

TEST(Sky, ANewSkyNamesTheDefaultImages) {
    auto sky = make<Sky>();
    EXPECT_EQ("Sky", sky->getName());
    EXPECT_EQ(3000, sky->starCount);
    EXPECT_TRUE(sky->celestialBodiesShown);
    EXPECT_EQ("vntasset://Sky\\null_plainsky512_up.jpg", sky->skyboxUp.toString());
    EXPECT_EQ("vntasset://Sky\\null_plainsky512_dn.jpg", sky->skyboxDn.toString());
    EXPECT_EQ("Content", (*Sky::classDescriptor().properties.findDescriptor("SkyboxFt"))->type.name.toString());
}

TEST_F(SkyBoxes, NoSkyGivesTheDefaultSkyBox) {
    Warnings warnings;
    const SkyBox box = buildSkyBox(nullptr);
    EXPECT_EQ("null_plainsky512_*.jpg", box.pattern);
    EXPECT_TRUE(box.faces.empty());
    EXPECT_TRUE(box.celestialBodiesShown);
    EXPECT_FALSE(box.plain);
    // -1 here comes with no Sky at all; a Sky with a negative count gives 0.
    EXPECT_EQ(-1, box.starCount);
    EXPECT_EQ(ContentProvider::assetFolder() + "Sky/", box.directory);
    EXPECT_TRUE(warnings.texts.empty());
}

TEST_F(SkyBoxes, ANewSkyUsesTheShippedImages) {
    auto sky = make<Sky>();
    sky->setParent(ServiceProvider::create<Lighting>(game.get()));
    const SkyBox box = buildSkyBox(sky.get());
    // A Sky gives six file paths, even when it names the default images. The assertion guards the
    // indexes 0 and 5 below.
    ASSERT_EQ(6u, box.faces.size());
    EXPECT_NE(std::string::npos, box.faces[0].find("null_plainsky512_ft.jpg"));
    EXPECT_NE(std::string::npos, box.faces[5].find("null_plainsky512_lf.jpg"));
    EXPECT_EQ(3000, box.starCount);
}

TEST_F(SkyBoxes, ImagesThatDisagreeGiveTheDefaultSkyWithAWarning) {
    image("a.png", 8, 8, 4);
    image("wide.png", 16, 8, 4);
    image("tall.png", 8, 16, 4);
    image("rgb.png", 8, 8, 3);
    struct Case {
        std::vector<std::string> names;
        const char* warning;
    };
    // Each row spoils one face in one way: wide.png differs from a.png only in width, tall.png
    // only in height, rgb.png only in channels. One such face is enough to drop the whole Sky, and
    // the warning must be the only one.
    const Case cases[] = {
        {{"a.png", "wide.png", "a.png", "a.png", "a.png", "a.png"}, "skybox images have different widths"},
        {{"a.png", "a.png", "a.png", "tall.png", "a.png", "a.png"}, "skybox images have different heights"},
        {{"a.png", "a.png", "a.png", "rgb.png", "a.png", "a.png"}, "skybox images have different numbers of channels"},
        {{"a.png", "a.png", "missing.png", "a.png", "a.png", "a.png"}, "Unable to load vntasset://Sky/missing.png"},
    };
    for (const Case& c : cases) {
        Warnings warnings;
        auto sky = skyOf(c.names);
        const SkyBox box = buildSkyBox(sky.get());
        EXPECT_EQ((std::vector<std::string>{c.warning}), warnings.texts);
        EXPECT_EQ("null_plainsky512_*.jpg", box.pattern) << c.warning;
        EXPECT_TRUE(box.faces.empty()) << c.warning;
        EXPECT_TRUE(box.celestialBodiesShown) << c.warning;
        // Each row parents a new Sky in the same data model, so the last one is taken out first.
        sky->setParent(nullptr);
    }
}

TEST_F(SkyBoxes, SixAgreeingImagesGiveTheSkysSettings) {
    image("a.png", 8, 8, 4);
    auto sky = skyOf({"a.png", "a.png", "a.png", "a.png", "a.png", "a.png"});
    sky->celestialBodiesShown = false;
    sky->starCount = -5;
    const SkyBox box = buildSkyBox(sky.get());
    EXPECT_EQ(6u, box.faces.size());
    EXPECT_TRUE(box.pattern.empty());
    EXPECT_FALSE(box.celestialBodiesShown);
    EXPECT_EQ(0, box.starCount) << "a negative count draws no stars";
}

TEST_F(SkyBoxes, ABrokenDefaultSkyGivesAPlainSkyWithAWarning) {
    std::filesystem::remove(folder.path + "/Sky/null_plainsky512_up.jpg");
    {
        Warnings warnings;
        const SkyBox box = buildSkyBox(nullptr);
        EXPECT_TRUE(box.plain);
        EXPECT_TRUE(box.pattern.empty());
        ASSERT_EQ(1u, warnings.texts.size());
        // Position 0 means the warning must begin with this text; what follows may vary.
        EXPECT_EQ(0u, warnings.texts[0].find("The default sky cannot be used")) << warnings.texts[0];
    }
    // The missing file is back but does not match the other five faces, so being present is not
    // enough.
    image("null_plainsky512_up.jpg", 16, 16, 3);
    Warnings warnings;
    EXPECT_TRUE(buildSkyBox(nullptr).plain) << "an image of another size";
}

}  // namespace
