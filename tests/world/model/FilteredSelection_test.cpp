// Typed views of the selection: one service of a game per type, in
// selection order, connected once to the game's selection as its watcher.
#include "world/model/FilteredSelection.h"

#include "world/TestServices.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PVInstance.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Walks one selection through adding, removing and clearing, and checks after each step that a
// PartInstance view and a PVInstance view hold the matching instances in selection order.
TEST(FilteredSelection, KeepsTheSelectedInstancesOfItsTypeInOrder) {
    auto game = DataModel::create(false);
    auto selection = Creatable<Instance>::createInstance<TestSelection>();
    selection->setParent(game.get());
    auto a = Creatable<Instance>::createInstance<PartInstance>();
    auto b = Creatable<Instance>::createInstance<PartInstance>();
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    auto plain = Creatable<Instance>::createInstance<Instance>();
    // Selected before the filter exists: it starts from the current subset.
    selection->addToSelection(b.get());
    // The plain Instance sits between two matches, so the views must skip it without disturbing
    // the order of b and model.
    selection->addToSelection(plain.get());
    selection->addToSelection(model.get());

    // The lookup starts from the workspace here and from the game further down, and both must
    // reach the same service.
    auto* parts = FilteredSelection<PartInstance>::find(game->getWorkspace());
    auto* positioned = FilteredSelection<PVInstance>::find(game.get());
    // The ASSERT forms end the test on null, before the pointers are dereferenced below.
    ASSERT_NE(nullptr, parts);
    ASSERT_NE(nullptr, positioned);
    EXPECT_NE(static_cast<void*>(parts), static_cast<void*>(positioned)) << "one service per type";
    EXPECT_EQ(parts, FilteredSelection<PartInstance>::find(game.get()));
    EXPECT_EQ("FilteredSelection", parts->getName());
    EXPECT_EQ(game.get(), parts->getParent());
    EXPECT_EQ(std::vector<PartInstance*>{b.get()}, parts->getItems());
    // Parts and models both count as PVInstance. The extra parentheses keep the macro from
    // splitting the braced list at its comma.
    EXPECT_EQ((std::vector<PVInstance*>{b.get(), model.get()}), positioned->getItems());

    selection->addToSelection(a.get());
    EXPECT_EQ((std::vector<PartInstance*>{b.get(), a.get()}), parts->getItems());
    selection->removeFromSelection(b.get());
    EXPECT_EQ(std::vector<PartInstance*>{a.get()}, parts->getItems());
    // The selection is now plain, model, a, so this view closes the gap left by b and keeps model
    // ahead of a.
    EXPECT_EQ((std::vector<PVInstance*>{model.get(), a.get()}), positioned->getItems());
    selection->removeFromSelection(plain.get());
    EXPECT_EQ(2u, positioned->getItems().size()) << "an instance of another type changes nothing";
    selection->clearSelection();
    EXPECT_TRUE(parts->getItems().empty());
    EXPECT_TRUE(positioned->getItems().empty());

    auto loose = Creatable<Instance>::createInstance<Instance>();
    // With no parent, loose has no game to find a service in, so the result is null.
    EXPECT_EQ(nullptr, FilteredSelection<PartInstance>::find(loose.get())) << "outside a game";
    DataModel::close(game, true);
}

TEST(FilteredSelection, LeavesTheSelectionsWatchersWhenItGoes) {
    auto selection = Creatable<Instance>::createInstance<TestSelection>();
    auto game = DataModel::create(false);
    selection->setParent(game.get());
    // The result is dropped because the call matters for its effect: creating the service adds one
    // watcher to the selection.
    FilteredSelection<PartInstance>::find(game.get());
    EXPECT_EQ(1u, selection->watchers.size());
    DataModel::close(game, true);
    game.reset();
    // The local selection pointer outlives the game, so its watcher list can still be read here.
    EXPECT_TRUE(selection->watchers.empty());
}

}  // namespace
