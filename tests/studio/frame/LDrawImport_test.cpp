// The document's LDraw import: the shipped map, the generated script run in
// a live game, and failures reported instead of thrown.
#include "studio/frame/LDrawImport.h"

#include "core/content/ContentProvider.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace VNT {
namespace {

class LDrawImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
        game = DataModel::create(false);
    }
    void TearDown() override { DataModel::close(game, true); }
    std::shared_ptr<DataModel> game;
};

TEST_F(LDrawImportTest, ABrickBecomesAPartOfItsMappedColourInAModel) {
    std::string error;
    ASSERT_TRUE(importLDrawFile(game, std::string(VANTOR_FIXTURES) + "/ldraw/brick.ldr", &error)) << error;
    DataModel::Lock lock(game);
    const std::shared_ptr<Instance> model = game->getWorkspace()->findFirstChild("LDrawModel");
    ASSERT_NE(model, nullptr);
    auto part = std::dynamic_pointer_cast<PartInstance>(model->findFirstChild("3001"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getBrickColor().number(), 21);
    EXPECT_EQ(model->getChildren()->size(), 1u);
}

TEST_F(LDrawImportTest, FailuresAreReportedNotThrown) {
    std::string error;
    EXPECT_FALSE(importLDrawFile(game, "/nonexistent/model.ldr", &error));
    EXPECT_NE(error.find("Unable to open"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(importLDrawFile(nullptr, std::string(VANTOR_FIXTURES) + "/ldraw/brick.ldr", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace VNT
