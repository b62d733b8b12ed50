// Duplicating the selection inserts copies and selects them.
#include "editing/verbs/DuplicateSelectionVerb.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(DuplicateSelectionVerb, CopiesBecomeTheSelection) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto m = scene.model("M");
    // B is placed inside M and is not selected itself, so it can only be copied along with its
    // model.
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(6, 0.6f, 0), m.get());
    scene.history()->resetToBase();
    scene.select({a.get(), m.get()});
    DuplicateSelectionVerb duplicate(scene.dataModel.get());
    ASSERT_TRUE(duplicate.isEnabled());
    duplicate.doIt(&scene.state);

    // Slot 0 counts children named A and slot 1 those named M. A child with another name also
    // lands on slot 1 but adds 0. Originals plus copies, A, M, A and M, give {2, 2}.
    int named[2] = {0, 0};
    for (const auto& child : *scene.workspace()->getChildren())
        named[child->getName() == "A" ? 0 : 1] += child->getName() == "A" || child->getName() == "M";
    EXPECT_EQ(2, named[0]);
    EXPECT_EQ(2, named[1]);
    auto items = scene.selection()->getItems();
    // The size must hold before items 0 and 1 are read, hence an assertion that ends the test. The
    // copies are expected in the order in which their originals were selected.
    ASSERT_EQ(2u, items->size());
    EXPECT_NE(a, items->at(0));
    EXPECT_EQ("A", items->at(0)->getName());
    EXPECT_EQ("M", items->at(1)->getName());
    EXPECT_EQ(1u, items->at(1)->numChildren()) << "descendants are copied";
    EXPECT_EQ(scene.workspace(), items->at(0)->getParent());
    EXPECT_EQ(scene.workspace(), a->getParent()) << "the originals stay";
    EXPECT_EQ("Duplicate", scene.waypoints().back());
    EXPECT_TRUE(scene.state.dirty);
}

// Enabled only with a selection: run with none (a key that reaches it all
// the same), it copies nothing and records no undo step.
TEST(DuplicateSelectionVerb, WithNothingSelectedItLeavesNoStep) {
    VerbScene scene;
    scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    scene.history()->resetToBase();
    // The number of waypoints is taken after the reset, so any step the verb added would show as a
    // difference.
    const std::size_t steps = scene.waypoints().size();
    DuplicateSelectionVerb duplicate(scene.dataModel.get());
    EXPECT_FALSE(duplicate.isEnabled());
    duplicate.doIt(&scene.state);
    EXPECT_EQ(1u, scene.workspace()->numChildren());
    EXPECT_EQ(steps, scene.waypoints().size());
    EXPECT_FALSE(scene.state.dirty);
}
