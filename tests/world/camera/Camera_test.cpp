// The camera's rules, driven directly with a fake owner that counts what
// it is told: tilt and zoom limits, the glide toward the goal, the types'
// goal updates, keyboard flight, model view and the extents zoom.
#include "world/camera/Camera.h"

#include "core/Instance.h"
#include "V3D/Math.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/interfaces/ILocation.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

// Radians per degree, pi / 180. Multiply by it to pass an angle in, divide by it to read one back
// in degrees.
const float kDegree = 0.017453292f;

// Stands in for the camera's owner. It counts the change notices and answers an extents request
// with a box that the test can set; the default is a cube of side 4 about the origin.
class FakeOwner : public Instance, public ICameraOwner {
public:
    void onCameraChanged() override { ++told; }
    void getCameraExtents(CameraExtentsRequest& request) override {
        request.low = low;
        request.high = high;
    }
    // Tests compare this with a value read earlier instead of with zero, since setting up the
    // camera may already have added to it.
    int told = 0;
    V3D::Vector3 low{-2, -2, -2};
    V3D::Vector3 high{2, 2, 2};
};

// A followed object standing at a frame that the test moves.
class FakeSubject : public Instance, public ICameraSubject, public ILocation {
public:
    void onCameraNear(float) override {}
    void getCameraIgnorePrimitives(std::vector<Primitive*>&) override {}
    V3D::CoordinateFrame getSubjectFrame() override { return frame; }
    V3D::CoordinateFrame getLocation() override { return frame; }
    V3D::CoordinateFrame frame;
};

// A camera parented to a fake owner. The parent link is what gives the camera its owner; a camera
// without a parent has none, as the extents test shows.
struct Owned {
    Owned() : owner(make<FakeOwner>()), camera(make<Camera>()) { camera->setParent(owner.get()); }
    std::shared_ptr<FakeOwner> owner;
    std::shared_ptr<Camera> camera;
};

// The goal (and drawn frame) at the given heading and elevation, `distance`
// from a focus at the origin.
void place(Camera& camera, float elevation, float distance, float heading = 0.0f) {
    camera.setFocus(V3D::CoordinateFrame());
    // With both angles zero this is (0, 0, -1), so the camera stands on +Z. A positive elevation
    // looks up, which puts the camera below the focus: 30 degrees at distance 10 gives a height of
    // -5.
    const V3D::Vector3 look(-std::cos(elevation) * std::sin(heading), std::sin(elevation),
                            -std::cos(elevation) * std::cos(heading));
    V3D::CoordinateFrame frame(-look * distance);
    frame.lookAt(V3D::Vector3::zero(), V3D::Vector3::unitY());
    camera.setCoordinateFrame(frame);
}

// The look vector has unit length, so the arcsine of its y is the angle above the horizon in
// radians, the inverse of what place() sets. It reads the goal, not the drawn frame.
float elevationOf(const Camera& camera) { return std::asin(camera.getGoalFrame().lookVector().y); }
float distanceOf(const Camera& camera) {
    return (camera.getFocus().translation - camera.getGoalFrame().translation).length();
}

// From (0, 5, 5) toward the origin the direction is (0, -5, -5), which normalizes to -0.7071 in y
// and z. The focus is a separate value, (0, 0, -5), and does not lie on that line. The field of
// view is 60 degrees in radians.
TEST(Camera, StartsAsAFixedCameraLookingAtTheOrigin) {
    auto camera = make<Camera>();
    EXPECT_EQ("Camera", camera->getName());
    EXPECT_EQ(Camera::Fixed, camera->getCameraType());
    const V3D::CoordinateFrame frame = camera->getCoordinateFrame();
    EXPECT_EQ(V3D::Vector3(0, 5, 5), frame.translation);
    const V3D::Vector3 look = frame.lookVector();
    EXPECT_NEAR(0.0f, look.x, 1e-6f);
    EXPECT_NEAR(-0.70710677f, look.y, 1e-6f);
    EXPECT_NEAR(-0.70710677f, look.z, 1e-6f);
    EXPECT_EQ(V3D::Vector3(0, 0, -5), camera->getFocus().translation);
    EXPECT_NEAR(1.0471976f, camera->getRenderCamera().getFieldOfView(), 1e-7f);
    EXPECT_EQ(1.25f, camera->getRenderCamera().getNearPlaneZ());
    EXPECT_EQ(5000.0f, camera->getRenderCamera().getFarPlaneZ());
    EXPECT_TRUE(camera->getNotifyOnMoveOnly());
}

// A positive amount zooms in. The inward rows agree with d / (1 + 0.25 a): 10 / 1.25 = 8 and 10 /
// 2 = 5, so an amount of 4 is not four single steps, which would give 4.096. One step out
// multiplies by 1.25. The ends are held: 0.55 would become 0.44 and gives 0.5, 900 would become
// 1125 and gives 1000.
TEST(Camera, ZoomDistanceRule) {
    const struct {
        float d, a, expected;
    } cases[] = {
        {10, 1, 8}, {10, -1, 12.5f}, {10, 0, 10}, {0.55f, 1, 0.5f}, {900, -1, 1000}, {10, 4, 5},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, Camera::zoomDistance(c.d, c.a)) << c.d << " " << c.a;
}

// A step first rounds the elevation to a multiple of ten, then adds ten degrees per step, then
// holds the result within 81 degrees either way. So 77 goes to 80, 90 and ends at 81. Halves round
// to even: 85 is 8.5 tens and becomes 80, -5 becomes 0.
TEST(Camera, TiltStopsAt81DegreesAndStepsByTen) {
    Owned o;
    const struct {
        const char* name;
        float start;  // elevation in degrees
        int steps;
        bool moved;
        float end;
    } cases[] = {
        {"77 up one step stops at 81", 77, 1, true, 81},
        {"85 snaps to 80 and stays below the limit", 85, 1, true, 81},
        {"-84 down stops at -81", -84, -1, true, -81},
        {"33 snaps to 30 then down to 20", 33, -1, true, 20},
        {"-5 rounds to even 0 then up to 10", -5, 1, true, 10},
    };
    for (const auto& c : cases) {
        place(*o.camera, c.start * kDegree, 10);
        // Read after place(), so that notices caused by the setup are not counted as notices of
        // the tilt.
        const int before = o.owner->told;
        EXPECT_EQ(c.moved, o.camera->tiltStep(c.steps)) << c.name;
        EXPECT_NEAR(c.end, elevationOf(*o.camera) / kDegree, 0.01f) << c.name;
        EXPECT_NEAR(10.0f, distanceOf(*o.camera), 1e-3f) << c.name << ": the distance stays";
        EXPECT_EQ(before + (c.moved ? 1 : 0), o.owner->told) << c.name;
    }
    // At the limit reached by tilting, a further tilt up is refused.
    place(*o.camera, 60 * kDegree, 10);
    // Starting at 60 degrees, this tilt is large enough to run into the limit, which the refusal
    // below depends on.
    EXPECT_TRUE(o.camera->tilt(1.0f));
    const int atLimit = o.owner->told;
    EXPECT_FALSE(o.camera->tilt(0.1f)) << "a positive tilt at +81";
    EXPECT_EQ(atLimit, o.owner->told);
    // A tilt of zero moves nothing and so reports false as well.
    EXPECT_FALSE(o.camera->tilt(0.0f));
}

// Both limits belong to the range, but at a limit only the way back is open: at 0.5 the camera may
// zoom out, at 1000 it may zoom in.
TEST(Camera, ZoomLimits) {
    Owned o;
    place(*o.camera, 0, 0.5f);
    EXPECT_FALSE(o.camera->canZoom(1)) << "exactly 0.5";
    EXPECT_TRUE(o.camera->canZoom(-1));
    EXPECT_FALSE(o.camera->zoom(1)) << "a fixed camera at 0.5 cannot zoom in";

    place(*o.camera, 0, 1000);
    EXPECT_FALSE(o.camera->canZoom(-1)) << "exactly 1000";
    EXPECT_TRUE(o.camera->canZoom(1));

    // A plain zoom moves along the line to the focus and tells the owner.
    place(*o.camera, 0, 10);
    // Taken after placing the camera, so the single extra notice expected below comes from the
    // zoom alone.
    const int before = o.owner->told;
    EXPECT_TRUE(o.camera->zoom(-1));
    EXPECT_NEAR(12.5f, distanceOf(*o.camera), 1e-4f);
    EXPECT_EQ(before + 1, o.owner->told);
}

// The Follow type has its own outer limit, 400, below the 1000 of a fixed camera. At a quarter
// more per step, 10 studs pass 400 after 17 steps, so forty leave ample room.
TEST(Camera, AFollowCameraZoomsOutNoFartherThan400AndRisesWithDistance) {
    Owned o;
    auto subject = make<FakeSubject>();
    o.camera->setCameraSubject(subject.get());
    o.camera->setCameraType(Camera::Follow);
    place(*o.camera, 0, 10);
    for (int i = 0; i < 40; ++i)
        o.camera->zoom(-1);
    EXPECT_NEAR(400.0f, distanceOf(*o.camera), 1e-2f);
    o.camera->zoom(-1);
    EXPECT_NEAR(400.0f, distanceOf(*o.camera), 1e-2f) << "a further zoom out stays at 400";
    // The elevation above the focus is atan(0.03 n).
    const V3D::Vector3 offset = o.camera->getGoalFrame().translation - o.camera->getFocus().translation;
    // The height over the length is the sine of the elevation. At 400 studs the expected angle is
    // atan(12), about 85 degrees. The camera was placed level, so the whole rise comes from
    // zooming.
    EXPECT_NEAR(std::atan(0.03f * 400.0f), std::asin(offset.y / offset.length()), 1e-4f);
}

// A null or unsuitable argument keeps the old subject instead of clearing it. The count is read
// after the first set, so the last check covers all three later calls: null, a plain instance and
// the same subject again.
TEST(Camera, SubjectSetterIgnoresNullAndNonSubjects) {
    Owned o;
    auto subject = make<FakeSubject>();
    o.camera->setCameraSubject(subject.get());
    const int before = o.owner->told;
    o.camera->setCameraSubject(nullptr);
    EXPECT_EQ(subject.get(), o.camera->getCameraSubject());
    auto plain = make<Instance>();
    o.camera->setCameraSubject(plain.get());
    EXPECT_EQ(subject.get(), o.camera->getCameraSubject()) << "a plain instance is no subject";
    o.camera->setCameraSubject(subject.get());
    EXPECT_EQ(before, o.owner->told) << "an unchanged subject tells nobody";
}

// The three types run in turn on one camera, each starting from what the last one left unless it
// is placed again. stepGoal() is called directly so that the goal can be checked without the glide
// of the drawn frame.
TEST(Camera, TrackAndWatchFollowTheSubject) {
    Owned o;
    auto subject = make<FakeSubject>();
    o.camera->setCameraSubject(subject.get());
    place(*o.camera, 0, 10);  // goal at (0, 0, 10), focus at the origin

    o.camera->setCameraType(Camera::Track);
    // The subject moves from the origin by (3, 1, 0). Track adds the same displacement to goal and
    // focus, so (0, 0, 10) becomes (3, 1, 10) and the view direction is unchanged.
    subject->frame = V3D::CoordinateFrame(V3D::Vector3(3, 1, 0));
    o.camera->stepGoal();
    EXPECT_EQ(V3D::Vector3(3, 1, 10), o.camera->getGoalFrame().translation) << "moved by the displacement";
    EXPECT_EQ(V3D::Vector3(3, 1, 0), o.camera->getFocus().translation);

    o.camera->setCameraType(Camera::Watch);
    subject->frame = V3D::CoordinateFrame(V3D::Vector3(-4, 1, 0));
    o.camera->stepGoal();
    EXPECT_EQ(V3D::Vector3(3, 1, 10), o.camera->getGoalFrame().translation) << "the goal stays";
    const V3D::Vector3 look = o.camera->getGoalFrame().lookVector();
    // From the resting goal to the subject the offset is (-7, 0, -10), normalized to compare with
    // the look vector.
    const V3D::Vector3 toward = (V3D::Vector3(-4, 1, 0) - V3D::Vector3(3, 1, 10)).direction();
    EXPECT_NEAR(0.0f, (look - toward).length(), 1e-5f) << "but turns to the subject";

    // Follow: dragged behind along the line from the camera, keeping the
    // horizontal distance and the height difference.
    o.camera->setCameraType(Camera::Follow);
    place(*o.camera, 0, 10);
    subject->frame = V3D::CoordinateFrame(V3D::Vector3(0, 0, 0));
    // This step lets the camera take up the subject at the origin after the Watch stage left it
    // elsewhere. Without it the next displacement would not start from there.
    o.camera->stepGoal();
    subject->frame = V3D::CoordinateFrame(V3D::Vector3(6, 2, 2));
    o.camera->stepGoal();
    const V3D::Vector3 g = o.camera->getGoalFrame().translation;
    // The camera started level with the subject and 10 studs off, so it must end 10 studs from (6,
    // 2) in the horizontal plane and at the subject's new height, 2.
    EXPECT_NEAR(10.0f, std::sqrt((g.x - 6) * (g.x - 6) + (g.z - 2) * (g.z - 2)), 1e-4f);
    EXPECT_NEAR(2.0f, g.y, 1e-5f);
}

// The camera starts on +Z while the subject looks along +X. One goal update swings it a quarter
// turn to the subject's back, at (-10, 0, 0), and keeps the distance of 10.
TEST(Camera, AttachStaysBehindTheWaySubjectFaces) {
    Owned o;
    auto subject = make<FakeSubject>();
    o.camera->setCameraSubject(subject.get());
    o.camera->setCameraType(Camera::Attach);
    place(*o.camera, 0, 10);
    V3D::CoordinateFrame facing(V3D::Vector3(0, 0, 0));
    facing.lookAt(V3D::Vector3(1, 0, 0), V3D::Vector3::unitY());  // looks along +X
    subject->frame = facing;
    o.camera->stepGoal();
    const V3D::Vector3 g = o.camera->getGoalFrame().translation;
    EXPECT_NEAR(-10.0f, g.x, 1e-4f);
    EXPECT_NEAR(0.0f, g.y, 1e-5f);
    EXPECT_NEAR(0.0f, g.z, 1e-4f);
}

// Key 8, Space, gives no movement, yet the call still takes the camera over: the type becomes
// Fixed, the goal is set to the drawn frame, and the focus is put 20 studs ahead along the look
// vector.
TEST(Camera, KeyboardFlightWithOnlySpaceMovesNothingButFixesTheCamera) {
    Owned o;
    auto subject = make<FakeSubject>();
    o.camera->setCameraSubject(subject.get());
    o.camera->setCameraType(Camera::Follow);
    // Saved before the call, because the goal and the focus are both expected to be derived from
    // this drawn frame.
    const V3D::CoordinateFrame drawn = o.camera->getCoordinateFrame();
    bool keys[9] = {};
    keys[8] = true;
    o.camera->keyboardMove(keys, 0);
    EXPECT_EQ(Camera::Fixed, o.camera->getCameraType());
    EXPECT_EQ(drawn.translation, o.camera->getGoalFrame().translation);
    const V3D::Vector3 ahead = drawn.translation + drawn.lookVector() * 20.0f;
    EXPECT_NEAR(0.0f, (ahead - o.camera->getFocus().translation).length(), 1e-4f);

    // Keys 0 and 4 fly forward, 1 and 5 backward. The second number is how long the key has been
    // held, and speed grows with it: 2 studs at 0 and still at 60, 4 at 61, 8 at 121.
    const struct {
        int key, held;
        float along;  // studs along the look vector
    } cases[] = {{0, 0, 2}, {4, 61, 4}, {1, 121, -8}, {5, 60, -2}};
    for (const auto& c : cases) {
        bool k[9] = {};
        k[c.key] = true;
        // Read anew for each case, since the camera flies on from where the case before left it.
        const V3D::CoordinateFrame before = o.camera->getCoordinateFrame();
        o.camera->keyboardMove(k, c.held);
        // The drawn frame moves within the call itself, without a glide. The dot product gives the
        // signed distance along the old look vector, so backward flight is negative.
        const V3D::Vector3 moved = o.camera->getCoordinateFrame().translation - before.translation;
        EXPECT_NEAR(c.along, moved.dot(before.lookVector()), 1e-4f) << c.key << " held " << c.held;
    }
    bool none[9] = {};
    const V3D::CoordinateFrame still = o.camera->getCoordinateFrame();
    o.camera->keyboardMove(none, 0);
    EXPECT_EQ(still, o.camera->getCoordinateFrame());
}

// A model that looks straight up has no horizontal direction to view it from, so -Z is used
// instead. The camera has no owner here, and the call must still work and turn the Custom type
// into Fixed.
TEST(Camera, ViewModelOfAModelLookingStraightUpUsesMinusZ) {
    Owned o;
    V3D::CoordinateFrame up(V3D::Vector3(1, 2, 3));
    // The target is straight above, so Y cannot serve as the up vector: it would be parallel to
    // the look direction. Z is given instead.
    up.lookAt(V3D::Vector3(1, 12, 3), V3D::Vector3(0, 0, 1));
    auto noOwner = make<Camera>();
    noOwner->setCameraType(Camera::Custom);
    noOwner->viewModel(up, V3D::Rect2D(0, 0, 640, 480));
    EXPECT_EQ(Camera::Fixed, noOwner->getCameraType());
    EXPECT_EQ(V3D::Vector3(1, 2, 3), noOwner->getFocus().translation);
    // Along -Z, turned by 45 degrees about z and 35 about x: the goal lies
    // 10 studs from the model along that rotation's look vector.
    const V3D::Matrix3 r = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.7853982f) *
                           V3D::Matrix3::fromAxisAngle(V3D::Vector3::unitX(), 0.6108652f);
    // The third column points backward, so subtracting ten times that column goes 10 studs along
    // the look vector.
    const V3D::Vector3 expected = V3D::Vector3(1, 2, 3) - r.getColumn(2) * 10.0f;
    EXPECT_NEAR(0.0f, (expected - noOwner->getCoordinateFrame().translation).length(), 1e-4f);
}

// The box is centred on (10, 0, 0), away from the old focus, so both the recentring and the
// distance can be seen. The call sets goal and focus; the drawn frame follows with step().
TEST(Camera, ZoomToExtentsFitsTheBoxAtTheNearestDistance) {
    Owned o;
    const V3D::Rect2D viewport(0, 0, 640, 480);
    o.owner->low = V3D::Vector3(8, -2, -2);
    o.owner->high = V3D::Vector3(12, 2, 2);
    place(*o.camera, -30 * kDegree, 200);
    const V3D::CoordinateFrame drawn = o.camera->getCoordinateFrame();
    ASSERT_TRUE(o.camera->zoomToExtents(viewport));
    EXPECT_EQ(drawn, o.camera->getCoordinateFrame()) << "drawn only from the next step on";
    EXPECT_NEAR(10.0f, o.camera->getFocus().translation.x, 1e-4f) << "a fixed camera centres the box";

    // Checks independently whether the box would fit at a given distance: it backs a copy of the
    // render camera away from the focus along the goal's look vector and tests the corners against
    // each frustum plane.
    auto fits = [&](float distance) {
        V3D::GCamera probe = o.camera->getRenderCamera();
        V3D::CoordinateFrame frame = o.camera->getGoalFrame();
        frame.translation = o.camera->getFocus().translation - frame.lookVector() * distance;
        probe.setCoordinateFrame(frame);
        V3D::GCamera::Frustum frustum;
        probe.getFrustum(viewport, frustum);
        for (int c = 0; c < 8; ++c) {
            // The three bits of c pick the corner of the box, grown by 0.1 on each side. For c = 5
            // that is (12.1, -2.1, 2.1).
            const V3D::Vector3 p((c & 1) ? 12.1f : 7.9f, (c & 2) ? 2.1f : -2.1f, (c & 4) ? 2.1f : -2.1f);
            for (int f = 0; f < frustum.faceArray.size(); ++f)
                if (!frustum.faceArray[f].plane.halfSpaceContains(p))
                    return false;
        }
        return true;
    };
    const float d = distanceOf(*o.camera);
    EXPECT_NEAR(5.663f, d, 0.1f) << "the distance the search has always found";
    // The pair of checks brackets the result: the box fits slightly farther out and no longer fits
    // slightly closer, so the search stopped within 0.3 studs of the boundary.
    EXPECT_TRUE(fits(d + 0.1f)) << d;
    EXPECT_FALSE(fits(d - 0.2f)) << d;
    EXPECT_NEAR(-30.0f, elevationOf(*o.camera) / kDegree, 0.01f) << "the direction stays";

    o.camera->step();
    const V3D::Vector3 gap = o.camera->getGoalFrame().translation - o.camera->getCoordinateFrame().translation;
    EXPECT_NEAR(0.1f * (o.camera->getGoalFrame().translation - drawn.translation).length(), gap.length(), 1e-2f)
        << "one step glides 90 percent of the way";

    // Mode 1 never comes closer than the camera is.
    place(*o.camera, -30 * kDegree, 200);
    // The request is filled in by hand here, since zoomExtents() takes the box from it. A plain
    // fit would come in to about 5.7 studs; in mode 1 the camera must stay at 200.
    CameraExtentsRequest request;
    request.low = o.owner->low;
    request.high = o.owner->high;
    request.viewport = viewport;
    request.mode = 1;
    o.camera->zoomExtents(request);
    EXPECT_GE(distanceOf(*o.camera), 199.9f);

    auto orphan = make<Camera>();
    EXPECT_FALSE(orphan->zoomToExtents(viewport)) << "no owner, no extents";
}

// Always notifying makes the count exact, one notice for each step. The first step settles the
// camera on the subject at the origin, so the jump that follows is a clean gap of 20 studs.
TEST(Camera, GlideLeavesATenthOfTheGapEachStep) {
    Owned o;
    o.camera->setNotifyAlways();
    auto subject = make<FakeSubject>();
    o.camera->setCameraSubject(subject.get());
    o.camera->setCameraType(Camera::Track);
    place(*o.camera, 0, 10);
    subject->frame = V3D::CoordinateFrame(V3D::Vector3(0, 0, 0));
    o.camera->step();
    // The subject jumps 20 studs along x; the goal goes with it at once.
    subject->frame = V3D::CoordinateFrame(V3D::Vector3(20, 0, 0));
    const int before = o.owner->told;
    float expected = 20.0f;
    // The remaining gap along x goes 20, 2, 0.2, 0.02.
    for (int k = 1; k <= 3; ++k) {
        o.camera->step();
        expected *= 0.1f;
        EXPECT_NEAR(expected, 20.0f - o.camera->getCoordinateFrame().translation.x, 1e-3f) << k;
    }
    EXPECT_EQ(before + 3, o.owner->told);

    // Notifying only on movement: a camera at rest tells nobody.
    o.camera->setNotifyOnMoveOnly();
    // Ten more steps shrink the last 0.02 below what a float near 20 can resolve, so the drawn
    // frame has come to rest before the count is read.
    for (int i = 0; i < 10; ++i)
        o.camera->step();
    const int rested = o.owner->told;
    o.camera->step();
    EXPECT_EQ(rested, o.owner->told);
}

// Like the tilt, a pan step first rounds to its grid and then moves: 10 degrees goes to 0, and one
// positive step lowers the heading to -45.
TEST(Camera, PanStepsByEighthTurns) {
    Owned o;
    place(*o.camera, 0, 10, 10 * kDegree);
    o.camera->panStep(1);
    // The inverse of the look vector in place(): both components carry a minus sign there, so both
    // are negated here.
    float heading = std::atan2(-o.camera->getGoalFrame().lookVector().x, -o.camera->getGoalFrame().lookVector().z);
    EXPECT_NEAR(-45.0f, heading / kDegree, 0.01f);
    EXPECT_NEAR(10.0f, distanceOf(*o.camera), 1e-3f);
    // A full turn wraps to 0, and half a radian past pi comes back as half a radian above -pi.
    EXPECT_NEAR(0.0f, Camera::wrapAngle(6.2831855f), 1e-5f);
    EXPECT_NEAR(-3.1415927f + 0.5f, Camera::wrapAngle(3.1415927f + 0.5f), 1e-5f);
}

// A goal two million studs out is refused by the drawn frame, which keeps its old value. A
// rotation with one axis stretched to 1.2 also fails the check, although its position is fine.
TEST(Camera, InsaneGoalsNeverReachTheRenderCamera) {
    Owned o;
    const V3D::CoordinateFrame drawn = o.camera->getCoordinateFrame();
    o.camera->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(2e6f, 0, 0)));
    EXPECT_EQ(drawn, o.camera->getCoordinateFrame());
    EXPECT_FALSE(Camera::isSaneFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromDiagonal(V3D::Vector3(1.2f, 1, 1)), V3D::Vector3::zero())));
}

}  // namespace
