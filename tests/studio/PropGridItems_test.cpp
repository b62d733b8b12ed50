// The rows that do more than show a text: the script row's button, the
// content rows' Clear, typed address and chosen files, and the sound
// classes' creators that the program registers at start-up.
#include "PropGridFixture.h"

#include "core/content/ContentProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "script/Script.h"
#include "studio/StudioHooks.h"
#include "support/TempFolder.h"

#include <fstream>
#include <unistd.h>

namespace VNT::propgridtest {
namespace {

// Builds a fresh game for each case, shows its instances in a pane and operates one row, then
// checks what the instances hold as well as what the grid shows. Rows are driven by typed commits,
// by a list choice followed by OnValueChanged, or by calling the row directly. contentOf reads a
// stored id through the class descriptor under the model lock, and writeFile supplies files to
// choose. The script editor hook and the file chooser are replaced around the action and reset to
// null afterwards, because the replacements capture locals by reference.
ContentId contentOf(Game& game, Instance& instance, const char* name) {
    DataModel::Lock lock(game.model);
    auto it = instance.getDescriptor().properties.findDescriptor(name);
    // The iterator is dereferenced directly, so the name must be a property of the instance's
    // class.
    const Reflection::PropertyDescriptor& d = **it;
    // The type given to typed() must match the property's own: everything except Texture is read
    // as a SoundId, so a property of another type needs its own branch.
    if (std::string(name) == "Texture")
        return d.typed<TextureId>().getValue(&instance);
    return d.typed<Soundscape::SoundId>().getValue(&instance);
}

// Binary mode and a counted string keep zero bytes intact. The stream closes on return, so the
// file is complete before a row opens it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(PropGridItems, TheScriptRowOpensOneEditorPerShownScript) {
    struct Case {
        std::vector<const char*> classes;
        int opened;
    };
    // The expected count is the number of scripts, not of instances: a Part beside one Script
    // still gives 1.
    const Case cases[] = {{{"Script"}, 1}, {{"Script", "Script", "Script"}, 3}, {{"Part", "Script"}, 1}};
    for (const Case& c : cases) {
        Game game;
        std::vector<std::shared_ptr<Instance>> instances;
        for (const char* cls : c.classes)
            instances.push_back(game.add(cls, "S"));
        Pane<> pane;
        pane.showSelected(game, instances);
        std::vector<std::shared_ptr<Script>> opened;
        openScriptEditorHook() = [&](const std::shared_ptr<Script>& s) { opened.push_back(s); };
        auto* row = dynamic_cast<ScriptItem*>(pane.row("Source"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetValue().str(), "(Script)");
        // The mask keeps two flags, so equality demands that the button is present and that
        // in-place editing is off.
        EXPECT_EQ(row->GetFlags() & (STK_GRID_FLAG_EDIT | STK_GRID_FLAG_EXPAND), win::UINT(STK_GRID_FLAG_EXPAND));
        row->OnInplaceButtonDown(nullptr);
        // The hook refers to `opened`, which ends with this iteration, so it is dropped before the
        // next assertion can return.
        openScriptEditorHook() = nullptr;
        ASSERT_EQ(static_cast<int>(opened.size()), c.opened);
        for (const auto& script : opened)
            EXPECT_NE(std::find(instances.begin(), instances.end(), script), instances.end());
        EXPECT_EQ(game.waypoints().size(), 1u) << "opening an editor is no edit";
    }
}

TEST(PropGridItems, ContentRowsClearAndTakeTypedAddresses) {
    Game game;
    auto a = game.add("Sound", "A");
    auto b = game.add("Sound", "B");
    Pane<> pane;
    pane.showSelected(game, {a, b});
    pane.commit("SoundId", "http://example.test/boom.wav");
    for (auto& s : {a, b}) {
        const ContentId id = contentOf(game, *s, "SoundId");
        EXPECT_EQ(id.toString(), "http://example.test/boom.wav");
        // Compared by address: a typed address must carry the null Name itself, with no type
        // derived from its .wav ending.
        EXPECT_EQ(&id.getMimeType(), &Name::getNullName());
    }
    EXPECT_EQ(pane.text("SoundId"), "http://example.test/boom.wav");
    // "Clear" chosen from the list.
    CSTKPropertyGridItem* row = pane.row("SoundId");
    // The list index and the text passed on must name the same choice: 1 goes with "Clear", 0 with
    // "Browse..." below.
    row->GetConstraints()->SetCurrent(1);
    row->OnValueChanged("Clear");
    pane.pump();
    EXPECT_TRUE(contentOf(game, *a, "SoundId").isNull());
    EXPECT_TRUE(contentOf(game, *b, "SoundId").isNull());
    EXPECT_EQ(pane.text("SoundId"), "");
    // A text typed after a choice is an address again, not the choice.
    pane.commit("SoundId", "vntasset://sounds/x.wav");
    EXPECT_EQ(contentOf(game, *a, "SoundId").toString(), "vntasset://sounds/x.wav");
}

TEST(PropGridItems, ChosenFilesAreStoredAsContentWithTheRowsMimeType) {
    testing_support::TempFolder folder;
    const std::string mp3 = folder.path + "/boom.mp3";
    const std::string tga = folder.path + "/wall.tga";
    const std::string png = folder.path + "/wall.png";
    const std::string empty = folder.path + "/empty.png";
    writeFile(mp3, "ID3 not really a sound");
    // The explicit length is needed because the first byte is zero; without it the string would be
    // empty.
    writeFile(tga, std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\xff\0\0", 21));
    // Only the signature is real and "rest" is no image data, so image/png is expected without a
    // decodable picture.
    writeFile(png, std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    writeFile(empty, "");
    struct Case {
        const char* className;
        const char* property;
        std::string path;
        const char* mime;  // null: refused with a message, nothing written
    };
    // The mp3 expects audio/x-wav, so a sound's type does not follow the file's extension.
    const Case cases[] = {
        {"Sound", "SoundId", mp3, "audio/x-wav"},
        {"Decal", "Texture", tga, ""},
        {"Decal", "Texture", png, "image/png"},
        {"Decal", "Texture", empty, nullptr},
        {"Sound", "SoundId", folder.path + "/missing.wav", nullptr},
    };
    for (const Case& c : cases) {
        Game game;
        auto instance = game.add(c.className, "Thing");
        Pane<> pane;
        pane.showSelected(game, {instance});
        // The row is a template over the id type, so at most one of these two casts succeeds.
        auto* row = dynamic_cast<ContentItem<TextureId>*>(pane.row(c.property));
        auto* soundRow = dynamic_cast<ContentItem<Soundscape::SoundId>*>(pane.row(c.property));
        ASSERT_TRUE(row || soundRow) << c.property;
        if (!c.mime)
            pane.screen.backend().answerNextMessageBox(win::IDOK);
        // Counted beforehand so that a refusal must add exactly one box.
        const std::size_t boxes = pane.screen.backend().messageBoxesShown().size();
        // Stands in for the file dialog: it fills in the path and returns true, as if the user had
        // confirmed.
        propGridFileChooser() = [&](const char*, std::string* path) {
            *path = c.path;
            return true;
        };
        pane.row(c.property)->GetConstraints()->SetCurrent(0);
        pane.row(c.property)->OnValueChanged("Browse...");
        propGridFileChooser() = nullptr;
        pane.pump();
        const ContentId id = contentOf(game, *instance, c.property);
        if (!c.mime) {
            EXPECT_TRUE(id.isNull()) << c.path;
            EXPECT_EQ(pane.screen.backend().messageBoxesShown().size(), boxes + 1) << c.path;
            continue;
        }
        // The property holds a cache id rather than the path of the chosen file.
        EXPECT_TRUE(ContentProvider::isCacheId(id.toString())) << id.toString();
        EXPECT_EQ(id.getMimeType().toString(), c.mime) << c.path;
        EXPECT_EQ(game.waypoints().back(), c.property);
    }
}

TEST(PropGridItems, AFileLargerThanTheContentLimitIsRefused) {
    testing_support::TempFolder folder;
    const std::string big = folder.path + "/big.wav";
    { std::ofstream touch(big); }
    // Sparse: the size is past the limit without the bytes.
    ASSERT_EQ(::truncate(big.c_str(), kPropGridContentLimit + 1), 0);
    Game game;
    auto sound = game.add("Sound", "S");
    Pane<> pane;
    pane.showSelected(game, {sound});
    // The answer is queued first, since the refusal's box appears while StoreFile runs.
    pane.screen.backend().answerNextMessageBox(win::IDOK);
    auto* row = dynamic_cast<SoundItem*>(pane.row("SoundId"));
    ASSERT_NE(row, nullptr);
    row->StoreFile(big);
    EXPECT_TRUE(contentOf(game, *sound, "SoundId").isNull());
    ASSERT_FALSE(pane.screen.backend().messageBoxesShown().empty());
    // The wording is checked so that a refusal for some other reason does not pass.
    EXPECT_NE(pane.screen.backend().messageBoxesShown().back().find("content limit"), std::string::npos);
}

// Creation goes by name alone, so a class without a registered creator shows up as null, and the
// class name check catches a creator registered under the wrong name.
TEST(PropGridItems, TheSoundClassesCreatorsAreRegisteredAtStartUp) {
    for (const char* name : {"SoundService", "Sound"}) {
        std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::lookup(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->getClassName().toString(), name);
    }
}

}  // namespace
}  // namespace VNT::propgridtest
