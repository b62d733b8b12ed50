/*
 * Checks what inserting, writing, closing and running scripts do to a CWorkspace and the game it
 * holds. Each test makes its own workspace, takes a DataModel::Lock where it works on the instance
 * tree directly, and judges by child counts, the selection, status codes and lastError. Failures
 * arrive in two ways: insertFromStream throws, while Write, ExecScript and Insert return a code.
 */
#include "documentgame/CWorkspace.h"

#include "core/Instance.h"
#include "editing/Selection.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace VNT {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that can't be opened yields an empty
// string and no error here, so the failure shows up later, in the test that uses the text.
std::string fixture(const char* name) {
    std::ifstream in(std::string(VANTOR_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name is set before the parent, so the part enters the tree already named.
std::shared_ptr<Instance> newPart(Instance* parent, const std::string& name) {
    std::shared_ptr<Instance> part = Creatable<Instance>::create(&Name::declare("Part"));
    part->setName(name);
    part->setParent(parent);
    return part;
}

Selection* selectionOf(CWorkspace& workspace) {
    return dynamic_cast<Selection*>(ISelection::find(workspace.getDataModel().get()));
}

// The child list pointer can be null, which counts as no children. Only direct children are
// counted, not deeper ones.
std::size_t childCount(const Instance* instance) {
    auto children = instance->getChildren();
    return children ? children->size() : 0;
}

TEST(CWorkspace, InsertsIntoTheOneSelectedInstanceOrElseTheWorld) {
    struct Case {
        int selected;
        bool intoSelection;
        bool underFirst;
    };
    // Only a single selected instance, together with the request to use the selection, takes the
    // model. Two selected, none selected, or one selected without the request all send it to the
    // world.
    const Case cases[] = {{1, true, true}, {2, true, false}, {1, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        CWorkspace workspace(false);
        DataModel::Lock lock(workspace.getDataModel());
        Workspace* world = workspace.getWorkspaceInstance();
        auto first = newPart(world, "First");
        auto second = newPart(world, "Second");
        Instances chosen;
        if (c.selected >= 1)
            chosen.push_back(first);
        if (c.selected >= 2)
            chosen.push_back(second);
        selectionOf(workspace)->setSelection(chosen);
        // Taken after First and Second were added, so the world grows by one only when the model
        // lands there; a model placed under First leaves this count unchanged.
        const std::size_t worldBefore = childCount(world);

        std::istringstream model(fixture("model_with_part.vntm"));
        workspace.insertFromStream(model, c.intoSelection);

        EXPECT_EQ(childCount(first.get()), c.underFirst ? 1u : 0u) << c.selected << c.intoSelection;
        EXPECT_EQ(childCount(world), worldBefore + (c.underFirst ? 0u : 1u)) << c.selected << c.intoSelection;
    }
}

TEST(CWorkspace, InsertWhileStoppedSelectsTheInsertedInstances) {
    CWorkspace workspace(false);
    DataModel::Lock lock(workspace.getDataModel());
    std::istringstream model(fixture("model_with_part.vntm"));
    workspace.insertFromStream(model, false);
    auto items = selectionOf(workspace)->getItems();
    // One inserted model gives one selected item, the Model itself.
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front()->getClassName().toString(), "Model");
}

TEST(CWorkspace, NetworkClientInsertsNothing) {
    CWorkspace workspace(false);
    DataModel::Lock lock(workspace.getDataModel());
    auto client = Creatable<Instance>::create(&Name::declare("NetworkClient"));
    ASSERT_TRUE(client);
    // A NetworkClient under the data model is what turns the insert into a no-op; the call returns
    // normally and does not throw.
    client->setParent(workspace.getDataModel().get());
    const std::size_t before = childCount(workspace.getWorkspaceInstance());
    std::istringstream model(fixture("model_with_part.vntm"));
    workspace.insertFromStream(model, false);
    EXPECT_EQ(childCount(workspace.getWorkspaceInstance()), before);
}

TEST(CWorkspace, FailedInsertLeavesNothingBehind) {
    CWorkspace workspace(false);
    DataModel::Lock lock(workspace.getDataModel());
    const std::size_t before = childCount(workspace.getWorkspaceInstance());
    // The text breaks off inside an Item that has already been opened, so the failure comes midway
    // through reading and not at the start.
    std::istringstream broken("<vantor version=\"4\"><Item class=\"Part\"><Properties>");
    EXPECT_THROW(workspace.insertFromStream(broken, false), std::exception);
    EXPECT_EQ(childCount(workspace.getWorkspaceInstance()), before);
}

TEST(CWorkspace, WriteSelectionOfNothingIsAnEmptyDocumentAndWriteHoldsTheGame) {
    CWorkspace workspace(false);
    {
        // The block ends the lock before the workspace is asked to write.
        DataModel::Lock lock(workspace.getDataModel());
        newPart(workspace.getWorkspaceInstance(), "Kept");
    }
    std::string selection, game;
    ASSERT_EQ(workspace.WriteSelection(&selection), CWorkspace::S_OK);
    // With nothing selected the root element is still written, only without any Item in it.
    EXPECT_NE(selection.find("<vantor"), std::string::npos);
    EXPECT_EQ(selection.find("<Item"), std::string::npos);
    ASSERT_EQ(workspace.Write(&game), CWorkspace::S_OK);
    EXPECT_NE(game.find("Kept"), std::string::npos);
    EXPECT_EQ(workspace.Write(nullptr), CWorkspace::E_POINTER);
}

// Closing is repeatable, and afterwards the getters return null. Later calls keep their own ways
// of failing: Write and ExecScript return a code, insertFromStream throws.
TEST(CWorkspace, CloseTwiceSucceedsAndLaterCallsFailCleanly) {
    CWorkspace workspace(false);
    EXPECT_EQ(workspace.Close(), CWorkspace::S_OK);
    EXPECT_EQ(workspace.Close(), CWorkspace::S_OK);
    EXPECT_EQ(workspace.getDataModel(), nullptr);
    EXPECT_EQ(workspace.getWorkspaceInstance(), nullptr);
    std::string text;
    EXPECT_EQ(workspace.Write(&text), CWorkspace::DISP_E_EXCEPTION);
    EXPECT_EQ(workspace.ExecScript("return 1", {}, nullptr), CWorkspace::DISP_E_EXCEPTION);
    std::istringstream model(fixture("model_with_part.vntm"));
    EXPECT_THROW(workspace.insertFromStream(model, false), std::runtime_error);
}

TEST(CWorkspace, ExecScriptReturnsResultsOrReportsTheFailureWithTheScript) {
    CWorkspace workspace(false);
    std::vector<Reflection::Value> results;
    // The values passed in reach the script through "...", so this adds 2 and 3 and hands back a
    // single result.
    ASSERT_EQ(workspace.ExecScript("local a, b = ... return a + b", {Reflection::Value(2.0), Reflection::Value(3.0)},
                                   &results),
              CWorkspace::S_OK)
        << workspace.lastError();
    ASSERT_EQ(results.size(), 1u);
    // A null result pointer is accepted when the caller does not want the values.
    EXPECT_EQ(workspace.ExecScript("error('boom')", {}, nullptr), CWorkspace::DISP_E_EXCEPTION);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The script's text follows later in the message.
    EXPECT_EQ(workspace.lastError().rfind("DoExecScript failed because ", 0), 0u);
    EXPECT_NE(workspace.lastError().find(".  error('boom')"), std::string::npos);
}

TEST(CWorkspace, InsertRefusesAnUntrustedUrl) {
    CWorkspace workspace(false);
    // The .invalid ending is reserved and names no real host, so the outcome does not depend on a
    // server.
    EXPECT_EQ(workspace.Insert("http://elsewhere.invalid/model.vntm"), CWorkspace::E_FAIL);
    EXPECT_EQ(workspace.lastError(), "Untrusted Url: http://elsewhere.invalid/model.vntm");
}

}  // namespace
}  // namespace VNT
