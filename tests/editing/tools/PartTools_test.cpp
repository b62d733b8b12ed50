// Fill, dropper and primary-part tools.
#include "editing/tools/PartTools.h"

#include "editing/tools/FillToolColor.h"
#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Counts the colour changes announced while it is alive. The colour object is a single shared
// instance that outlives the test, so the destructor must take the listener off or it would be
// left with a dead pointer.
class ColorChanges : public Listener<FillToolColor, FillColorChanged> {
public:
    ColorChanges() { FillToolColor::instance().addListener(this); }
    ~ColorChanges() { FillToolColor::instance().removeListener(this); }
    void onEvent(FillToolColor*, const FillColorChanged&) override { ++count; }
    int count = 0;
};

// Puts a new tool in place for each click, so no hover state carries over from an earlier one. The
// move then lets the tool see what is under the pointer before the press.
struct ClickScene : VerbScene {
    void click(MouseCommand* tool, const V3D::Vector3& point) {
        workspace()->setMouseCommand(tool);
        send(at(UserInputEvent::MOUSE_MOVE, point));
        send(at(UserInputEvent::LEFT_BUTTON_DOWN, point));
        send(at(UserInputEvent::LEFT_BUTTON_UP, point));
    }
};

}  // namespace

TEST(PartTools, FillPaintsAndRecordsOnlyOnAPart) {
    ClickScene scene;
    auto a = scene.part("A", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    a->setBrickColor(BrickColor(1));
    // The fill colour is shared by all tests in the process, so it is set here and not assumed.
    FillToolColor::instance().set(BrickColor(21));
    // Drops what the setup recorded, so that the edits counted below come from the clicks alone.
    scene.history()->resetToBase();
    // The part covers only -2 to 2 in x and z, so this click misses it. It must neither add an
    // edit nor mark the place as changed.
    scene.click(new FillTool(scene.workspace()), V3D::Vector3(40, 0, -40));
    EXPECT_EQ(0u, scene.edits());
    EXPECT_FALSE(scene.state.dirty);
    scene.click(new FillTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    EXPECT_EQ(BrickColor(21), a->getBrickColor());
    EXPECT_EQ("Fill", scene.waypoints().back());
    EXPECT_EQ("Fill", scene.workspace()->getMouseCommand()->getName()) << "the fill tool stays";
}

TEST(PartTools, TheDropperTellsOnlyAChange) {
    ClickScene scene;
    auto a = scene.part("A", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    a->setBrickColor(BrickColor(21));
    FillToolColor::instance().set(BrickColor(21));
    // Created after the colour is set, so that the setup's own change is not counted.
    ColorChanges changes;
    scene.click(new DropperTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    // The part has the colour that is already current, so picking it announces nothing.
    EXPECT_EQ(0, changes.count);
    a->setBrickColor(BrickColor(1));
    scene.click(new DropperTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(BrickColor(1), FillToolColor::instance().get());
    // The shared colour outlives the scene, so it is set to a fixed value and not left at whatever
    // was picked.
    FillToolColor::instance().set(BrickColor(194));
}

TEST(PartTools, ThePrimaryPartToolNeedsAModel) {
    ClickScene scene;
    auto a = scene.part("A", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    scene.click(new ModelSetPrimaryPartTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    // The part hangs directly under the workspace, so there is no model to change and the click
    // leaves the part where it is.
    EXPECT_EQ(scene.workspace(), a->getParent());
    auto m = scene.model("M");
    auto b = scene.part("B", V3D::Vector3(4, 1.2f, 4), V3D::Vector3(8, 0.6f, 0), m.get());
    // The model now holds two parts, so the check below can tell the clicked part A from B, which
    // was there first.
    a->setParent(m.get());
    scene.click(new ModelSetPrimaryPartTool(scene.workspace()), V3D::Vector3(0, 1.2f, 0));
    EXPECT_EQ(a.get(), m->getPrimaryPartSetting());
}
