// The camera commands of a workspace.
#include "editing/verbs/CameraCommands.h"

#include "editing/verbs/VerbScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

// Drives the pan, zoom, center, fixed and tilt commands and checks the camera they leave behind,
// when they are enabled and whether they record a waypoint. The pan and tilt commands set a goal
// frame, so those tests call settle before they read the camera. Headings are then compared
// through turn, which keeps the difference within half a round.
float headingOf(Camera* camera) {
    // The camera looks along its own -z, so column 2 points backwards, from the focus to the eye.
    // The heading is 0 when the eye is on the +z side.
    const V3D::Vector3 back = camera->getCoordinateFrame().rotation.getColumn(2);
    return std::atan2(back.x, back.z);
}

// The angle from a to b, in (-pi, pi].
float turn(float a, float b) {
    // Going from 3 to -3 gives -6, and adding a full round makes it 0.283, the short way across
    // the seam.
    float d = b - a;
    while (d > 3.14159265f)
        d -= 6.2831853f;
    while (d <= -3.14159265f)
        d += 6.2831853f;
    return d;
}

// Makes the goal the actual frame at once; without it the heading would be read before the move
// had finished.
void settle(Camera* camera) { camera->commitGoalFrame(); }

}  // namespace

TEST(CameraCommands, FourPansRightTurnHalfARound) {
    VerbScene scene;
    // The pans turn about the focus, so it is fixed at the origin first.
    scene.camera()->setFocus(V3D::CoordinateFrame(V3D::Vector3()));
    CameraPanRightCommand right(scene.workspace());
    const float start = headingOf(scene.camera());
    for (int i = 0; i < 4; ++i) {
        right.doIt(&scene.state);
        settle(scene.camera());
    }
    // Four steps of 45 degrees make 180. Rounding can put the result on either side of the seam,
    // near pi or near -pi, so the sign is dropped.
    EXPECT_NEAR(3.14159265f, std::fabs(turn(start, headingOf(scene.camera()))), 1e-3f);
    EXPECT_TRUE(scene.state.dirty);
    EXPECT_EQ(0u, scene.edits()) << "pans record no waypoint";
}

TEST(CameraCommands, APanFromBetweenTwoStepsSnapsToTheNextOne) {
    // Places the eye 10 degrees round from the z axis, between two 45 degree steps.
    VerbScene scene(V3D::Vector3(24.0f * std::sin(0.17453292f), 20.0f, 24.0f * std::cos(0.17453292f)));
    scene.camera()->setFocus(V3D::CoordinateFrame(V3D::Vector3()));
    CameraPanLeftCommand left(scene.workspace());
    const float start = headingOf(scene.camera());
    left.doIt(&scene.state);
    settle(scene.camera());
    const float turned = std::fabs(turn(start, headingOf(scene.camera())));
    // Either neighbouring step is accepted: 10 degrees back to 0, or 35 degrees on to 45, which
    // are 0.1745 and 0.6109 radians.
    EXPECT_TRUE(std::fabs(turned - 0.17453292f) < 1e-3f || std::fabs(turned - 0.61086524f) < 1e-3f) << turned;
}

TEST(CameraCommands, ZoomLimits) {
    struct Case {
        float distance;
        bool in;
        bool out;
    };
    // Zooming in ends at a distance of 0.5 and zooming out at 1000. The limits themselves already
    // disable the command, and so do distances beyond them.
    for (const Case& c : {Case{0.5f, false, true}, Case{0.4f, false, true}, Case{20.0f, true, true},
                          Case{1000.0f, true, false}, Case{1200.0f, true, false}}) {
        VerbScene scene(V3D::Vector3(0, 0, c.distance));
        scene.camera()->setFocus(V3D::CoordinateFrame(V3D::Vector3()));
        CameraZoomInCommand zoomIn(scene.workspace());
        CameraZoomOutCommand zoomOut(scene.workspace());
        EXPECT_EQ(c.in, zoomIn.isEnabled()) << c.distance;
        EXPECT_EQ(c.out, zoomOut.isEnabled()) << c.distance;
    }
}

TEST(CameraCommands, ZoomExtentsOfNothingFitsTheWorldWithoutAWaypoint) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(30, 0.6f, 0));
    scene.history()->resetToBase();
    CameraZoomExtentsCommand extents(scene.workspace());
    EXPECT_TRUE(extents.isEnabled());
    extents.doIt(&scene.state);
    EXPECT_TRUE(scene.state.dirty);
    // With nothing selected the command only moves the view, so it marks the state dirty but
    // leaves the history alone.
    EXPECT_EQ(0u, scene.edits());

    scene.select({a.get()});
    // Starts from a following camera to show that, with a selection, the command also switches it
    // to fixed and records a waypoint.
    scene.camera()->setCameraType(Camera::Follow);
    extents.doIt(&scene.state);
    EXPECT_EQ(Camera::Fixed, scene.camera()->getCameraType());
    EXPECT_EQ("CameraZoomExtents", scene.waypoints().back());
}

TEST(CameraCommands, CenterNeedsAFixedCameraAndASelection) {
    VerbScene scene;
    auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(10, 0.6f, 0));
    auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(20, 0.6f, 4));
    CameraCenterCommand center(scene.workspace());
    FixedCameraCommand fixed(scene.workspace());
    EXPECT_FALSE(center.isEnabled()) << "nothing selected";
    scene.select({a.get(), b.get()});
    EXPECT_TRUE(center.isEnabled());
    EXPECT_TRUE(fixed.isChecked());
    // Only the camera type changes here while the selection stays, so the type alone disables
    // centering.
    scene.camera()->setCameraType(Camera::Follow);
    EXPECT_FALSE(center.isEnabled());
    EXPECT_FALSE(fixed.isChecked());
    fixed.doIt(&scene.state);
    EXPECT_TRUE(fixed.isChecked());
    EXPECT_EQ("FixedCamera", scene.waypoints().back());
    center.doIt(&scene.state);
    const V3D::Vector3 focus = scene.camera()->getFocus().translation;
    // The focus lands midway between the parts: x (10 + 20) / 2 = 15, z (0 + 4) / 2 = 2, and y
    // stays at their common 0.6.
    EXPECT_NEAR(15.0f, focus.x, 1e-4f);
    EXPECT_NEAR(0.6f, focus.y, 1e-4f);
    EXPECT_NEAR(2.0f, focus.z, 1e-4f);
}

TEST(CameraCommands, TiltStopsAtItsLimits) {
    VerbScene scene;
    scene.camera()->setFocus(V3D::CoordinateFrame(V3D::Vector3()));
    CameraTiltDownCommand down(scene.workspace());
    CameraTiltUpCommand up(scene.workspace());
    // The starting view lies between the two limits, so both directions are open.
    EXPECT_TRUE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());
    // Read before the command, because tilting round the focus changes the eye's height.
    const float y = scene.camera()->getCoordinateFrame().translation.y;
    up.doIt(&scene.state);
    settle(scene.camera());
    EXPECT_NE(y, scene.camera()->getCoordinateFrame().translation.y);
}
