// The document's LDraw import: the shipped map, the generated script run in
// a live game a batch of bricks at a time, a large file past the script
// timeout, cancelling, the one undo step, and failures reported instead of
// thrown.
#include "studio/frame/LDrawImport.h"

#include "core/content/ContentProvider.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "editing/ChangeHistoryService.h"
#include "script/ScriptContext.h"
#include "world/joints/JointsService.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "LDrawBricks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

class LDrawImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
        game = DataModel::create(false);
    }
    void TearDown() override { DataModel::close(game, true); }

    std::string bricksFile(int count) { return test::writeLDrawBricks(folder.path, count); }
    std::size_t children(Instance* i) const { return i->getChildren() ? i->getChildren()->size() : 0; }
    Instance* joints() const { return ServiceProvider::find<JointsService>(game.get()); }
    std::shared_ptr<Instance> model() const { return game->getWorkspace()->findFirstChild("LDrawModel"); }
    ChangeHistoryService* history() {
        Security::Impersonator studio(1);
        auto* service = game->ServiceProvider::create<ChangeHistoryService>();
        service->setEnabled(true);
        return service;
    }

    testing_support::TempFolder folder;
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

// The studio sets the place's script timeout; a file far larger than one
// script could place within it (the import once stopped with "Game script
// timout" a part of the way in) places every brick.
TEST_F(LDrawImportTest, ALargeFilePlacesEveryBrickPastTheScriptTimeout) {
    const int count = 6000;
    const std::string path = bricksFile(count);
    {
        DataModel::Lock lock(game);
        game->ServiceProvider::create<ScriptContext>()->setTimeout(0.05);
    }
    std::string error;
    ASSERT_TRUE(importLDrawFile(game, path, &error)) << error;
    DataModel::Lock lock(game);
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(children(model().get()), std::size_t(count));
    EXPECT_EQ(children(joints()), std::size_t(count / 2));
}

// Step by step: each step places at most its bricks and reads on; the
// finished import is one undo step, whose undo takes every brick and joint
// away and whose redo brings them back.
TEST_F(LDrawImportTest, StepsPlaceBatchesAndTheWholeImportIsOneUndoStep) {
    const int count = 500;
    ChangeHistoryService* steps = nullptr;
    {
        DataModel::Lock lock(game);
        steps = history();
    }
    const std::vector<std::string> before = steps->getWaypointNames();
    LDrawImport import(game, bricksFile(count));
    std::size_t placed = 0;
    int percent = 0;
    int running = 0;
    while (import.step(120)) {
        ++running;
        EXPECT_LE(import.bricksPlaced(), placed + 120);
        EXPECT_GT(import.bricksPlaced(), placed);
        EXPECT_GE(import.percentRead(), percent);
        EXPECT_NE(import.progressText().find("bricks.ldr"), std::string::npos) << import.progressText();
        placed = import.bricksPlaced();
        percent = import.percentRead();
    }
    EXPECT_EQ(running, count / 120);
    EXPECT_EQ(import.state(), LDrawImport::State::Finished);
    EXPECT_EQ(import.bricksPlaced(), std::size_t(count));
    EXPECT_EQ(import.percentRead(), 100);

    DataModel::Lock lock(game);
    std::vector<std::string> after = before;
    after.push_back(LDrawImport::kWaypointName);
    EXPECT_EQ(steps->getWaypointNames(), after);
    EXPECT_EQ(children(joints()), std::size_t(count / 2));
    {
        Security::Impersonator studio(1);
        steps->undo();
    }
    EXPECT_EQ(model(), nullptr);
    EXPECT_EQ(children(joints()), 0u);
    {
        Security::Impersonator studio(1);
        steps->redo();
    }
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(children(model().get()), std::size_t(count));
}

// Cancelled part of the way in, the import takes back its model and the
// joints its bricks made, to the place's own brick too, and leaves no undo
// step: the next edit's step holds nothing of it.
TEST_F(LDrawImportTest, CancellingTakesBackWhatItPlaced) {
    ChangeHistoryService* steps = nullptr;
    std::shared_ptr<PartInstance> ground;
    {
        DataModel::Lock lock(game);
        steps = history();
        ground = Creatable<Instance>::createInstance<PartInstance>();
        ground->setName("Ground");
        ground->setAnchored(true);
        ground->setSize(V3D::Vector3(200, 1.2f, 200));
        ground->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, -1.8f, 0)));
        ground->setParent(game->getWorkspace());
        ChangeHistoryService::requestWaypoint("Ground", game.get());
    }
    const std::vector<std::string> before = steps->getWaypointNames();
    LDrawImport import(game, bricksFile(300));
    ASSERT_TRUE(import.step(100));
    ASSERT_TRUE(import.step(100));
    {
        DataModel::Lock lock(game);
        ASSERT_NE(model(), nullptr);
        EXPECT_EQ(children(model().get()), 200u);
        EXPECT_GT(children(joints()), 100u);
    }
    import.cancel();
    EXPECT_EQ(import.state(), LDrawImport::State::Cancelled);
    EXPECT_FALSE(import.step());

    DataModel::Lock lock(game);
    EXPECT_EQ(model(), nullptr);
    EXPECT_EQ(children(joints()), 0u);
    EXPECT_EQ(ground->getParent(), game->getWorkspace());
    ChangeHistoryService::requestWaypoint("Nothing", game.get());
    EXPECT_EQ(steps->getWaypointNames(), before);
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
