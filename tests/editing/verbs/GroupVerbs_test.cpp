// Group and ungroup through the selection.
#include "editing/verbs/GroupVerbs.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace VNT;
using namespace VNT::test;

TEST(GroupVerbs, GroupNeedsTwoAndSelectsTheNewModel) {
    VerbScene scene;
    auto p1 = scene.part("P1", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto p2 = scene.part("P2", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0));
    scene.history()->resetToBase();
    GroupSelectionVerb group(scene.dataModel.get());
    UngroupSelectionVerb ungroup(scene.dataModel.get());
    // A single part is too few to group, and as it is no model there is nothing to ungroup either.
    scene.select({p1.get()});
    EXPECT_FALSE(group.isEnabled());
    EXPECT_FALSE(ungroup.isEnabled()) << "no model selected";
    scene.select({p1.get(), p2.get()});
    ASSERT_TRUE(group.isEnabled());
    group.doIt(&scene.state);

    auto items = scene.selection()->getItems();
    ASSERT_EQ(1u, items->size());
    // Grouping replaces the selection by the new model, so the model is reached through the
    // selection's only item.
    Instance* model = items->front().get();
    EXPECT_TRUE(dynamic_cast<ModelInstance*>(model));
    EXPECT_EQ(scene.workspace(), model->getParent());
    EXPECT_EQ(model, p1->getParent());
    EXPECT_EQ(model, p2->getParent());
    EXPECT_TRUE(scene.state.dirty);

    ASSERT_TRUE(ungroup.isEnabled());
    ungroup.doIt(&scene.state);
    EXPECT_EQ(scene.workspace(), p1->getParent());
    EXPECT_EQ(scene.workspace(), p2->getParent());
    EXPECT_EQ(nullptr, model->getParent());
    // The selection is fetched again, because ungrouping puts the freed children in the model's
    // place, in their original order.
    items = scene.selection()->getItems();
    ASSERT_EQ(2u, items->size());
    EXPECT_EQ(p1, items->at(0));
    EXPECT_EQ(p2, items->at(1));
    // Each verb adds exactly one waypoint after the base, so grouping and ungrouping can be undone
    // separately.
    EXPECT_EQ((std::vector<std::string>{"base", "Group", "UnGroup"}), scene.waypoints());
}

TEST(GroupVerbs, AFailedGroupPutsEverythingBack) {
    VerbScene scene;
    auto p1 = scene.part("P1", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto m = scene.model("M");
    // P2 starts inside M while P1 is directly in the workspace. Putting things back therefore
    // means restoring each part's own parent, not moving them all to the workspace.
    auto p2 = scene.part("P2", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0), m.get());
    scene.history()->resetToBase();
    // P2 is not counted here, as it is a child of M. A model left over from the failed group would
    // raise this number.
    const std::size_t before = scene.workspace()->numChildren();
    // The workspace cannot go below a model inside itself.
    scene.select({p1.get(), p2.get(), scene.workspace()});
    GroupSelectionVerb group(scene.dataModel.get());
    // The workspace comes last in the selection, so the two parts ahead of it may already have
    // moved when the error arises. The exception still reaches the caller, after the changes are
    // taken back.
    EXPECT_THROW(group.doIt(&scene.state), std::runtime_error);
    EXPECT_EQ(scene.workspace(), p1->getParent());
    EXPECT_EQ(m.get(), p2->getParent());
    EXPECT_EQ(before, scene.workspace()->numChildren()) << "the new model is gone";
    EXPECT_FALSE(scene.state.dirty);
    // A new part and its waypoint form the next step. If the failed group had left changes pending
    // in the history, this undo would take them along and disturb P1 or P2.
    auto p3 = scene.part("P3", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(8, 0.6f, 0));
    scene.history()->setWaypoint("Next");
    scene.history()->undo();
    EXPECT_EQ(nullptr, p3->getParent()) << "the next step holds only its own change";
    EXPECT_EQ(scene.workspace(), p1->getParent());
    EXPECT_EQ(m.get(), p2->getParent());
}

TEST(GroupVerbs, UngroupOfEmptyModelsStillRecordsAWaypoint) {
    VerbScene scene;
    auto empty = scene.model("Empty");
    scene.history()->resetToBase();
    scene.select({empty.get()});
    UngroupSelectionVerb ungroup(scene.dataModel.get());
    EXPECT_FALSE(ungroup.isEnabled());
    // Run while disabled, the verb leaves the empty model in place and selected, but still marks
    // the document as changed. The delete and duplicate verbs differ here: with nothing to do they
    // leave it unmarked.
    ungroup.doIt(&scene.state);
    EXPECT_EQ(scene.workspace(), empty->getParent());
    EXPECT_EQ(1u, scene.selection()->getItems()->size());
    EXPECT_TRUE(scene.state.dirty);
}
