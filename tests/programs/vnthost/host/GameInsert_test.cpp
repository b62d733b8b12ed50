/*
 * Exercises the toolbox listing, the insertion of a model and the part summary on real files in a
 * temporary folder. The insertion tests copy a fixture model there, insert it into a new game
 * while holding the data-model lock, and read the outcome back from the workspace's children or
 * from partLines. The lock's block ends before each game is closed.
 */
#include "programs/vnthost/host/GameInsert.h"
#include "programs/vnthost/host/Host.h"

#include "editing/registerEditing.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace VNT;
using testing_support::TempFolder;

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads the bytes unchanged; a fixture that cannot be opened gives an empty string, not an error.
std::string modelFixture() {
    std::ifstream in(std::string(VANTOR_FIXTURES) + "/model_with_part.vntm", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A null child list counts as zero children.
std::size_t worldChildren(DataModel& game) {
    auto children = game.getWorkspace()->getChildren();
    return children ? children->size() : 0;
}

TEST(GameToolbox, ListsTheModelsBesideThePlaceInNameOrder) {
    TempFolder folder;
    // b is written before a, so creation order differs from the name order expected; c.vntm.bak
    // has the extension only in the middle.
    for (const char* name : {"place.vntl", "b.vntm", "a.vntm", "notes.txt", "c.vntm.bak"})
        writeFile(folder.path + "/" + name, "x");
    std::filesystem::create_directory(folder.path + "/d.vntm");  // a folder, not a model
    const std::vector<std::string> expected{folder.path + "/a.vntm", folder.path + "/b.vntm"};
    EXPECT_EQ(toolboxModels(folder.path + "/place.vntl"), expected);
    EXPECT_TRUE(toolboxModels("").empty());
    EXPECT_TRUE(toolboxModels(folder.path + "/gone/place.vntl").empty());
}

TEST(GameToolbox, InsertsAModelAndLeavesTheWorldAsItWasWhenOneDoesNotLoad) {
    registerEditing();
    TempFolder folder;
    writeFile(folder.path + "/model.vntm", modelFixture());
    // Three ways to fail: an Item never closed, a well-formed file with no items, and plain text.
    // missing.vntm below is never written.
    writeFile(folder.path + "/garbage.vntm", "<vantor version=\"4\"><Item class=\"Part\">");
    writeFile(folder.path + "/empty.vntm", "<vantor version=\"4\"></vantor>");
    writeFile(folder.path + "/text.vntm", "not a model at all");
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        const std::size_t before = worldChildren(*game);
        EXPECT_TRUE(insertToolboxModel(*game, folder.path + "/model.vntm"));
        ASSERT_EQ(worldChildren(*game), before + 1);
        EXPECT_EQ(game->getWorkspace()->findFirstChildByName("Model") != nullptr, true);
        for (const char* bad : {"garbage.vntm", "empty.vntm", "text.vntm", "missing.vntm"}) {
            EXPECT_THROW(insertToolboxModel(*game, folder.path + "/" + bad), std::runtime_error) << bad;
            // Still one more than at the start: a Part kept from the unclosed file would make it
            // before + 2, and losing the first model would make it before.
            EXPECT_EQ(worldChildren(*game), before + 1) << bad;
        }
    }
    DataModel::close(game, true);
}

// What `vntui parts` answers in a windowed game: the inserted model's part
// appears among the world's parts, as the summary lists it.
TEST(GameToolbox, AnInsertedModelsPartIsListedAmongTheWorldsParts) {
    registerEditing();
    TempFolder folder;
    writeFile(folder.path + "/model.vntm", modelFixture());
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        DataModel::Lock lock(game);
        // With no parts at first, the single line found later must come from the model.
        EXPECT_TRUE(partLines(*game).empty());
        ASSERT_TRUE(insertToolboxModel(*game, folder.path + "/model.vntm"));
        const std::vector<std::string> lines = partLines(*game);
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(lines[0].rfind("  Part ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(" ("), std::string::npos) << lines[0];
        // " anchored" is 9 characters, counting its space.
        EXPECT_EQ(lines[0].substr(lines[0].size() - 9), " anchored") << lines[0];
    }
    DataModel::close(game, true);
}

}  // namespace
