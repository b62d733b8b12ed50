// Keyboard controllers for the selection.
#include "editing/verbs/ControllerCommands.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

// The first run overwrites whatever each part had and the second clears it, so one command acts as
// a switch over the whole selection.
TEST(ControllerCommands, GivesTheKindThenTakesItAway) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(4, 0.6f, 0));
    // A starts with a different kind from the one the command gives, which shows that the first
    // run replaces an existing controller instead of clearing it.
    a->setControllerType(Controller::KeyboardLeft);
    scene.history()->resetToBase();
    PrimaryControllerCommand controller1(scene.dataModel.get());
    scene.select({a.get(), b.get()});
    controller1.doIt(&scene.state);
    EXPECT_EQ(Controller::KeyboardRight, a->getControllerType());
    EXPECT_EQ(Controller::KeyboardRight, b->getControllerType());
    EXPECT_EQ("Controller1", scene.waypoints().back());
    EXPECT_TRUE(scene.state.dirty);
    controller1.doIt(&scene.state);
    EXPECT_EQ(Controller::None, a->getControllerType());
    EXPECT_EQ(Controller::None, b->getControllerType());
}

TEST(ControllerCommands, EnabledOnlyForAControllablePart) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    SecondaryControllerCommand controller2(scene.dataModel.get());
    scene.select({a.get()});
    EXPECT_FALSE(controller2.isEnabled()) << "no motor face";
    // The selection is not touched between the two checks, so the answer has to follow the part's
    // surfaces. One motor face with a controller input is enough.
    a->getSurface(FaceTop).setSurfaceType(MOTOR);
    a->getSurface(FaceTop).setSurfaceInput(Controller::LeftTread);
    EXPECT_TRUE(controller2.isEnabled());
}
