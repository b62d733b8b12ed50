// Select all and locking against selection.
#include "editing/verbs/SelectVerbs.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(SelectVerbs, LockedObjectsStayOutOfSelectAllUntilAllCanSelect) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto m = scene.model("M");
    // The lock is held by parts, so selecting M must reach B, which is not selected itself.
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0), m.get());
    auto c = scene.part("C", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(8, 0.6f, 0));
    scene.history()->resetToBase();

    SelectAllCommand selectAll(scene.dataModel.get());
    CanNotSelectCommand canNotSelect(scene.dataModel.get());
    AllCanSelectCommand allCanSelect(scene.dataModel.get());
    EXPECT_TRUE(selectAll.isEnabled());
    EXPECT_TRUE(allCanSelect.isEnabled());
    // Locking needs a selection. Selecting all and unlocking do not.
    EXPECT_FALSE(canNotSelect.isEnabled());

    scene.select({a.get(), m.get()});
    canNotSelect.doIt(&scene.state);
    EXPECT_TRUE(a->getLocked());
    EXPECT_TRUE(b->getLocked()) << "the parts below a model";
    EXPECT_FALSE(c->getLocked());
    EXPECT_TRUE(scene.selection()->getItems()->empty());
    EXPECT_EQ("CanNotSelect", scene.waypoints().back());

    // A is locked, and M is left out too because its only part is locked. That leaves C, the
    // single object expected.
    selectAll.doIt(&scene.state);
    auto items = scene.selection()->getItems();
    ASSERT_EQ(1u, items->size());
    EXPECT_EQ(c, items->front());
    EXPECT_EQ(1u, scene.edits()) << "select all records nothing";

    // Only C is selected at this point, yet A and B are unlocked, so the command works on the
    // whole world and not on the selection.
    allCanSelect.doIt(&scene.state);
    EXPECT_FALSE(a->getLocked());
    EXPECT_FALSE(b->getLocked());
    EXPECT_EQ("AllCanSelect", scene.waypoints().back());
    selectAll.doIt(&scene.state);
    // The three are A, M and C. B is reached through M and is not selected on its own.
    EXPECT_EQ(3u, scene.selection()->getItems()->size());
}
