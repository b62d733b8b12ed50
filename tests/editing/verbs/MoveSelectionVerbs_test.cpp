// Lifting, lowering, rotating and tilting the selected group.
#include "editing/verbs/MoveSelectionVerbs.h"

#include "editing/verbs/VerbScene.h"
#include "world/effects/Sparkles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VNT;
using namespace VNT::test;

namespace {

// The height is that of the part's centre, so a part 1.2 high that rests on the ground reads 0.6.
float heightOf(const PartInstance& part) { return part.getCoordinateFrame().translation.y; }

}  // namespace

TEST(MoveSelectionVerbs, LiftByAPlateOrABrickAndLowerToTheGround) {
    struct Case {
        const char* name;
        float expected;
    };
    // A plate lifts by 0.4 and a brick by 1.2, so the centre goes from 0.6 to 1.0 or to 1.8.
    for (const Case& c : {Case{"SelectionUpPlate", 1.0f}, Case{"SelectionUpBrick", 1.8f}}) {
        SCOPED_TRACE(c.name);
        VerbScene scene;
        auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
        scene.history()->resetToBase();
        scene.select({a.get()});
        MoveUpPlateVerb plate(scene.dataModel.get());
        MoveUpBrickVerb brick(scene.dataModel.get());
        // Both verbs exist in each pass and the one to run is found by its registered name, which
        // is also the name expected on the waypoint.
        Verb* verb = scene.dataModel->getVerb(c.name);
        ASSERT_TRUE(verb);
        verb->doIt(&scene.state);
        EXPECT_NEAR(c.expected, heightOf(*a), 1e-4f);
        EXPECT_EQ(c.name, scene.waypoints().back());
        EXPECT_TRUE(scene.state.dirty);

        MoveDownSelectionVerb down(scene.dataModel.get());
        down.doIt(&scene.state);
        // Two runs must bring the part down from either height. The plate case has only 0.4 to
        // fall, so this also shows that lowering stops at the ground and does not push the part
        // below it.
        down.doIt(&scene.state);
        EXPECT_NEAR(0.6f, heightOf(*a), 1e-4f) << "the ground stops it";
    }
}

TEST(MoveSelectionVerbs, NothingPositionedSelectedMovesNothingAndRecordsNothing) {
    VerbScene scene;
    auto sparkles = make<Sparkles>("Sparkles", scene.workspace());
    scene.history()->resetToBase();
    scene.select({sparkles.get()});
    MoveUpBrickVerb brick(scene.dataModel.get());
    // Any selection enables the verb, even one without a position. It is doIt that finds nothing
    // to move, and it then leaves the history and the dirty flag alone.
    EXPECT_TRUE(brick.isEnabled());
    brick.doIt(&scene.state);
    EXPECT_FALSE(scene.state.dirty);
    EXPECT_EQ(0u, scene.edits());
}

TEST(MoveSelectionVerbs, FourRotationsReturnToTheStart) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
    scene.history()->resetToBase();
    scene.select({a.get()});
    // A copy of the frame, taken before the first turn, to compare with after the fourth.
    const V3D::CoordinateFrame start = a->getCoordinateFrame();
    RotateSelectionVerb rotate(scene.dataModel.get());
    rotate.doIt(&scene.state);
    // Column 0 is where the part's own x axis points in the world. A quarter turn about y carries
    // (1, 0, 0) to (0, 0, -1), so its z is -1; a turn the other way would give +1.
    const V3D::Vector3 x = a->getCoordinateFrame().rotation.getColumn(0);
    EXPECT_NEAR(-1.0f, x.z, 1e-5f) << "+90 degrees about y takes x to -z";
    // Three more quarter turns complete 360 degrees. The comparisons allow a small tolerance
    // because rounding adds up over the four steps.
    for (int i = 0; i < 3; ++i)
        rotate.doIt(&scene.state);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(start.rotation[r][col], a->getCoordinateFrame().rotation[r][col], 1e-5f);
    EXPECT_NEAR(start.translation.x, a->getCoordinateFrame().translation.x, 1e-4f);
    EXPECT_NEAR(start.translation.z, a->getCoordinateFrame().translation.z, 1e-4f);
    EXPECT_EQ("SelectionRotate", scene.waypoints().back());
}

TEST(MoveSelectionVerbs, TiltTurnsAboutTheAxisFacingTheCamera) {
    struct Case {
        V3D::Vector3 eye;
        V3D::Matrix3 rotation;
    };
    // Read row by row, the middle column of each matrix is where the up axis goes, and it points
    // toward the camera's side. For the eye at z = 30 it is (0, 0, 1), and for the eye at x = 30
    // it is (1, 0, 0).
    const Case cases[] = {
        {V3D::Vector3(0, 10, 30), V3D::Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0)},   // looking along -z
        {V3D::Vector3(30, 10, 0), V3D::Matrix3(0, 1, 0, -1, 0, 0, 0, 0, 1)},   // along -x
        {V3D::Vector3(0, 10, -30), V3D::Matrix3(1, 0, 0, 0, 0, 1, 0, -1, 0)},  // along +z
        {V3D::Vector3(-30, 10, 0), V3D::Matrix3(0, -1, 0, 1, 0, 0, 0, 0, 1)},  // along +x
    };
    for (const Case& c : cases) {
        // The camera's place is all that varies. No part is needed, because the test asks for the
        // rotation and does not run the verb.
        VerbScene scene(c.eye);
        TiltSelectionVerb tilt(scene.dataModel.get());
        const V3D::Matrix3 m = tilt.getRotation();
        // The entries are compared exactly, so the rotation must consist of whole 0, 1 and -1
        // values. The eye's height of 10 must not leak into it as a slanted axis.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(c.rotation[r][col], m[r][col]) << c.eye.x << " " << c.eye.z;
    }
}
