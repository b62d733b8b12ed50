// The delete verbs: the selection leaves the world, services never do.
#include "editing/verbs/DeleteVerbs.h"

#include "editing/verbs/VerbScene.h"
#include "world/lighting/Lighting.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(DeleteVerbs, NothingSelectedChangesNothing) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    // The history starts afresh after the part is built, so the edit count at the end covers only
    // what the verb did.
    scene.history()->resetToBase();
    DeleteSelectionVerb verb(scene.dataModel.get());
    EXPECT_FALSE(verb.isEnabled());
    // The verb is run although it is disabled. An empty selection must be harmless in doIt itself,
    // not just ruled out by isEnabled.
    verb.doIt(&scene.state);
    EXPECT_EQ(scene.workspace(), a->getParent());
    EXPECT_FALSE(scene.state.dirty);
    EXPECT_EQ(0u, scene.edits());
}

TEST(DeleteVerbs, ThreePartsLeaveTheWorldAndTheSelection) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0));
    auto c = scene.part("C", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(8, 0.6f, 0));
    scene.history()->resetToBase();
    scene.select({a.get(), b.get(), c.get()});
    SelectionRemovals removals(scene.selection());
    // Both verbs work on the same three parts in turn. This relies on the undo at the end of each
    // round, which puts the parts back into the workspace for the next one.
    for (const char* name : {"Delete", "PlayDelete"}) {
        SCOPED_TRACE(name);
        DeleteSelectionVerb del(scene.dataModel.get());
        PlayDeleteSelectionVerb playDelete(scene.dataModel.get());
        // The cast gives both arms of the conditional a common type, so the result is a reference
        // to one of the two verbs and no copy is made.
        Verb& verb = std::string(name) == "Delete" ? static_cast<Verb&>(del) : playDelete;
        scene.select({a.get(), b.get(), c.get()});
        // The count is cleared after selecting and right before the run, so the 3 expected below
        // comes from the deletion alone.
        removals.removed = 0;
        EXPECT_TRUE(verb.isEnabled());
        verb.doIt(&scene.state);
        EXPECT_EQ(nullptr, a->getParent());
        EXPECT_EQ(nullptr, b->getParent());
        EXPECT_EQ(nullptr, c->getParent());
        EXPECT_EQ(3, removals.removed);
        EXPECT_TRUE(scene.selection()->getItems()->empty());
        EXPECT_TRUE(scene.state.dirty);
        EXPECT_EQ(name, scene.waypoints().back());
        scene.history()->undo();
        EXPECT_EQ(scene.workspace(), a->getParent()) << "one undo step brings all back";
        EXPECT_EQ(scene.workspace(), c->getParent());
    }
}

TEST(DeleteVerbs, SelectedServicesAreNeverDeleted) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    Instance* lighting = ServiceProvider::create<Lighting>(scene.dataModel.get());
    Instance* history = scene.history();
    scene.history()->resetToBase();
    // Services stand before and after the part in the selection. Skipping one must not end the
    // walk, or A would survive behind the history and the workspace.
    scene.select({history, scene.workspace(), a.get(), lighting});
    DeleteSelectionVerb verb(scene.dataModel.get());
    verb.doIt(&scene.state);
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(scene.dataModel.get(), lighting->getParent());
    EXPECT_EQ(scene.dataModel.get(), history->getParent());
    EXPECT_EQ(scene.dataModel.get(), scene.workspace()->getParent());
}
