/*
 * Tests a perspective camera that looks down its own negative z axis: its defaults, projection to
 * pixels, rays through pixels and the view frustum. Expected values come from the pinhole
 * formulas, using the image plane scale that the camera derives from its vertical field of view.
 * Projection and rays are also checked against each other, and the frustum against points taken
 * from rays. Random samples use a fixed seed so that failures repeat.
 */
#include "V3D/GCamera.h"

#include "platform/win/CRuntime.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace g_camera_test {

namespace {

using V3D::CoordinateFrame;
using V3D::GCamera;
using V3D::Matrix3;
using V3D::Plane;
using V3D::Ray;
using V3D::Rect2D;
using V3D::Vector3;
using V3D::Vector4;
using mathtest::expectNear;
using mathtest::str;

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
const Rect2D screen(0, 0, 800, 600);

// A camera at (0, 5, 5) looking at the origin.
GCamera placedCamera() {
    // Only the frame is set, so the field of view and both clipping distances keep their defaults.
    GCamera cam;
    CoordinateFrame f(Vector3(0, 5, 5));
    f.lookAtUpY(Vector3(0, 0, 0));
    cam.setCoordinateFrame(f);
    return cam;
}

// The face planes have their normals pointing inward, so a point is inside when no plane rejects
// it. With five faces there is no far limit.
bool insideAll(const GCamera::Frustum& f, const Vector3& p) {
    for (int i = 0; i < f.faceArray.size(); ++i)
        if (!f.faceArray[i].plane.halfSpaceContains(p))
            return false;
    return true;
}

// Both ends can be returned, because the random value runs from 0 to CRT_RAND_MAX inclusive.
float uniform(float lo, float hi) { return lo + (hi - lo) * float(win::crt_rand()) / float(win::CRT_RAND_MAX); }

TEST(GCamera, Defaults) {
    const GCamera cam;
    EXPECT_EQ(cam.getFieldOfView(), 0.95993108f);
    // The scale is 1 / (2 tan(fov / 2)), the distance of an image plane of height 1. For
    // 0.95993108 radians, or 55 degrees, that is 1 / (2 * 0.52057) = 0.96049.
    EXPECT_NEAR(cam.getImagePlaneScale(), 0.9604911f, 1e-7f);
    EXPECT_EQ(cam.getNearPlaneZ(), 0.1f);
    EXPECT_EQ(cam.getFarPlaneZ(), inf);
    EXPECT_EQ(cam.getCoordinateFrame(), CoordinateFrame());
}

TEST(GCamera, FieldOfViewKeepsImagePlaneScale) {
    GCamera cam;
    cam.setFieldOfView(1.0471976f);  // 60 degrees
    EXPECT_EQ(cam.getFieldOfView(), 1.0471976f);
    // Setting the angle must refresh the derived scale: 1 / (2 tan 30°) = 0.8660254.
    EXPECT_NEAR(cam.getImagePlaneScale(), 0.8660254f, 1e-6f);
    cam.setFieldOfView(0.95993108f);
    EXPECT_NEAR(cam.getImagePlaneScale(), 0.9604911f, 1e-6f);
}

TEST(GCamera, CoordinateFrameIsCopiedWhole) {
    GCamera cam;
    // A rotation about three axes plus a translation leaves no part of the frame at its default,
    // so a part left uncopied would show.
    const CoordinateFrame f(Matrix3::fromEulerAngles(0.1f, 0.2f, 0.3f), Vector3(1, 2, 3));
    cam.setCoordinateFrame(f);
    EXPECT_EQ(cam.getCoordinateFrame(), f);
}

TEST(GCamera, ProjectDefaultCamera) {
    const GCamera cam;
    // Pixels per world unit at depth 10, which is also what project returns in z. That z is a
    // scale, not a depth, so it doubles when the depth halves. The point (1, 2, -10) lands at 400
    // + 57.63 and 300 - 115.26.
    const float s10 = 600.0f * cam.getImagePlaneScale() / 10.0f;
    struct Case {
        const char* what;
        Vector3 point;
        Rect2D viewport;
        Vector3 expected;
    };
    const Case cases[] = {
        {"centre", Vector3(0, 0, -10), screen, Vector3(400, 300, s10)},
        {"off centre, y up is pixel y down", Vector3(1, 2, -10), screen, Vector3(400 + s10, 300 - 2 * s10, s10)},
        {"nearer is larger", Vector3(0, 0, -5), screen, Vector3(400, 300, 2 * s10)},
        {"odd width uses the integer width times 0.5", Vector3(0, 0, -10), Rect2D(0, 0, 801, 600),
         Vector3(400.5f, 300, s10)},
        {"viewport origin is not added", Vector3(0, 0, -10), Rect2D(100, 50, 900, 650), Vector3(400, 300, s10)},
        {"fractional height: integer centre, exact scale", Vector3(0, 0, -10), Rect2D(0, 0, 800.9f, 600.5f),
         Vector3(400, 300, 600.5f * cam.getImagePlaneScale() / 10.0f)},
    };
    for (const Case& c : cases)
        expectNear(cam.project(c.point, c.viewport), c.expected, 1e-4f, c.what);
    EXPECT_NEAR(s10, 57.62947f, 1e-4f);
}

TEST(GCamera, ProjectOnOrBehindTheCameraIsInf) {
    const GCamera cam;
    // Depth 0 would divide by zero, and NaN fails ordered comparisons, so a plain "is it behind"
    // test would let it through. The last point has a valid depth and a NaN only in x, and must
    // still give the infinite vector.
    const Vector3 points[] = {Vector3(0, 0, 10), Vector3(0, 0, 0), Vector3(5, 3, 0), Vector3(0, 0, nan),
                              Vector3(nan, 0, -10)};
    for (const Vector3& p : points)
        EXPECT_EQ(cam.project(p, screen), Vector3::inf()) << str(p);
}

TEST(GCamera, ProjectFollowsTheFrame) {
    const GCamera cam = placedCamera();
    // The point looked at is the centre; its depth is the distance.
    const Vector3 centre = cam.project(Vector3(0, 0, 0), screen);
    expectNear(centre, Vector3(400, 300, 600.0f * cam.getImagePlaneScale() / std::sqrt(50.0f)), 1e-3f,
               "looked-at point");
    // A point above the target appears above the centre (smaller pixel y).
    EXPECT_LT(cam.project(Vector3(0, 1, 0), screen).y, 300.0f);
    // Points behind the placed camera do not project.
    EXPECT_EQ(cam.project(Vector3(0, 10, 10), screen), Vector3::inf());
}

TEST(GCamera, WorldRayThroughPixels) {
    const GCamera cam;
    const Ray centre = cam.worldRay(400, 300, screen);
    EXPECT_EQ(centre.origin, Vector3(0, 0, 0));
    EXPECT_EQ(centre.direction, Vector3(0, 0, -1));

    const Ray top = cam.worldRay(400, 0, screen);
    EXPECT_GT(top.direction.y, 0.0f);
    EXPECT_EQ(top.direction.x, 0.0f);
    // The direction must be of unit length, because other tests multiply it by a distance to reach
    // a point.
    EXPECT_NEAR(top.direction.length(), 1.0f, 1e-6f);
    // The top edge lies half the field of view above the look.
    EXPECT_NEAR(std::atan2(top.direction.y, -top.direction.z), cam.getFieldOfView() / 2, 1e-6f);

    const Ray left = cam.worldRay(0, 300, screen);
    EXPECT_LT(left.direction.x, 0.0f);
}

TEST(GCamera, WorldRayAndProjectAreInverse) {
    const GCamera cam = placedCamera();
    const Ray centre = cam.worldRay(400, 300, screen);
    EXPECT_EQ(centre.origin, Vector3(0, 5, 5));
    expectNear(centre.direction, Vector3(0, -1, -1) / std::sqrt(2.0f), 1e-6f, "centre ray");

    win::crt_srand(7);
    for (int i = 0; i < 50; ++i) {
        // Separate statements fix the order of the three draws, so seed 7 gives the same samples
        // on each run. Depths of at least 0.5 keep the point in front of the camera.
        const float x = uniform(0, 800);
        const float y = uniform(0, 600);
        const float depth = uniform(0.5f, 100);
        const Ray r = cam.worldRay(x, y, screen);
        const Vector3 p = cam.project(r.origin + r.direction * depth, screen);
        EXPECT_NEAR(p.x, x, 2e-3f) << i;
        EXPECT_NEAR(p.y, y, 2e-3f) << i;
    }
}

TEST(GCamera, FrustumShapeWithInfiniteAndFiniteFar) {
    GCamera cam;
    // Vertices 0 to 3 are the near corners with w = 1, and 4 to 7 the far ones. With an infinite
    // far plane the far corners have w = 0, which makes them directions, and the far face is left
    // out.
    const GCamera::Frustum open = cam.frustum(screen);
    ASSERT_EQ(open.vertexPos.size(), 8);
    ASSERT_EQ(open.faceArray.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(open.vertexPos[i].w, 1.0f) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(open.vertexPos[i].w, 0.0f) << i;

    cam.setFarPlaneZ(1000);
    const GCamera::Frustum closed = cam.frustum(screen);
    ASSERT_EQ(closed.vertexPos.size(), 8);
    ASSERT_EQ(closed.faceArray.size(), 6);
    // A far corner's w is near / far, here 0.1 / 1000 = 0.0001, so dividing by it scales the near
    // corner out to the far plane.
    for (int i = 4; i < 8; ++i)
        EXPECT_FLOAT_EQ(closed.vertexPos[i].w, 0.0001f) << i;

    // The faces come in the order near, right, left, top, bottom, far. Corners 0 to 3 are top
    // right, top left, bottom left and bottom right, and adding 4 gives the far corner on the same
    // edge.
    const int indices[6][4] = {{3, 2, 1, 0}, {0, 4, 7, 3}, {5, 1, 2, 6}, {1, 5, 4, 0}, {2, 3, 7, 6}, {4, 5, 6, 7}};
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(closed.faceArray[f].vertexIndex[k], indices[f][k]) << "face " << f;

    // Corners: near rectangle in camera space, far corners in homogeneous form.
    const float halfH = 0.1f / (2 * cam.getImagePlaneScale());
    const float halfW = halfH * 800 / 600;
    const Vector4& v0 = closed.vertexPos[0];
    EXPECT_NEAR(v0.x, halfW, 1e-7f);
    EXPECT_NEAR(v0.y, halfH, 1e-7f);
    EXPECT_NEAR(v0.z, -0.1f, 1e-7f);
    const Vector4& v6 = closed.vertexPos[6];
    expectNear(v6.xyz() / v6.w, Vector3(-halfW, -halfH, -0.1f) * 10000.0f, 0.05f, "far corner");
    // The near corners project to the viewport's corners.
    expectNear(cam.project(v0.xyz(), screen), Vector3(800, 0, 600 * cam.getImagePlaneScale() / 0.1f), 1e-2f,
               "top right");
    expectNear(cam.project(closed.vertexPos[2].xyz(), screen), Vector3(0, 600, 600 * cam.getImagePlaneScale() / 0.1f),
               1e-2f, "bottom left");
}

TEST(GCamera, FrustumPlanesInCameraSpace) {
    GCamera cam;
    cam.setFarPlaneZ(1000);
    const GCamera::Frustum f = cam.frustum(screen);
    const float phi = cam.getFieldOfView();
    // The side planes take the vertical angle times the aspect ratio, 0.95993 * 4 / 3 = 1.27991
    // radians, and lean by half of it.
    const float alpha = phi * (800.0f / 600.0f);
    struct Case {
        const char* face;
        Vector3 normal;
        float distance;
    };
    // Listed in faceArray order. The distance is the normal's dot product with a point on the
    // plane: the far plane's (0, 0, 1) with z = -1000 gives -1000. The four side planes pass
    // through the eye, so theirs is 0.
    const Case cases[] = {
        {"near", Vector3(0, 0, -1), 0.1f},
        {"right", Vector3(-std::cos(alpha / 2), 0, -std::sin(alpha / 2)), 0},
        {"left", Vector3(std::cos(alpha / 2), 0, -std::sin(alpha / 2)), 0},
        {"top", Vector3(0, -std::cos(phi / 2), -std::sin(phi / 2)), 0},
        {"bottom", Vector3(0, std::cos(phi / 2), -std::sin(phi / 2)), 0},
        {"far", Vector3(0, 0, 1), -1000},
    };
    for (int i = 0; i < 6; ++i) {
        expectNear(f.faceArray[i].plane.normal, cases[i].normal, 1e-6f, cases[i].face);
        EXPECT_NEAR(f.faceArray[i].plane.distance, cases[i].distance, 1e-4f) << cases[i].face;
    }
}

TEST(GCamera, FrustumContainsWhatTheCameraSees) {
    GCamera cam = placedCamera();
    cam.setFarPlaneZ(200);
    const GCamera::Frustum f = cam.frustum(screen);

    // World-space near plane: through the point 0.1 ahead of the camera.
    const Vector3 look = cam.getCoordinateFrame().lookVector();
    const Plane& nearPlane = f.faceArray[0].plane;
    expectNear(nearPlane.normal, look, 1e-6f, "near normal");
    // Here look · eye is -10 / sqrt(2) = -7.0711, and moving 0.1 along look adds 0.1, giving
    // -6.9711.
    EXPECT_NEAR(nearPlane.distance, look.dot(Vector3(0, 5, 5) + look * 0.1f), 1e-5f);
    // Far corners in world space, homogeneous.
    const Vector4& v4 = f.vertexPos[4];
    const Vector3 farCorner = v4.xyz() / v4.w;
    EXPECT_NEAR((farCorner - Vector3(0, 5, 5)).dot(look), 200.0f, 0.01f);

    win::crt_srand(3);
    for (int i = 0; i < 100; ++i) {
        const Ray r = cam.worldRay(uniform(2, 798), uniform(2, 598), screen);
        // This is distance along the ray, not along look. Towards a corner only about 0.755 of it
        // is forward, so 0.2 still gives 0.151, beyond the near plane at 0.1, and 190 stays short
        // of 200.
        const float depth = uniform(0.2f, 190);
        const Vector3 p = r.origin + r.direction * depth;
        EXPECT_TRUE(insideAll(f, p)) << i << " " << str(p);
    }

    struct Outside {
        const char* what;
        Vector3 point;
    };
    const Vector3 eye(0, 5, 5);
    // The last two offsets are at right angles to look, so those points stay 10 ahead and only
    // their sideways or upward shift puts them outside.
    const Outside outside[] = {
        {"behind", eye - look},
        {"nearer than near", eye + look * 0.05f},
        {"beyond far", eye + look * 210.0f},
        {"off to the side", eye + look * 10.0f + Vector3(100, 0, 0)},
        {"far above", eye + look * 10.0f + Vector3(0, 100, -100)},
    };
    for (const Outside& o : outside)
        EXPECT_FALSE(insideAll(f, o.point)) << o.what;
}

TEST(GCamera, FrustumReplacesWhatItWasGiven) {
    GCamera cam;
    GCamera::Frustum f;
    // Old entries are put in first; getFrustum must drop them, or the counts would be 9 and 6.
    f.vertexPos.append(Vector4(9, 9, 9, 9));
    f.faceArray.append(GCamera::Frustum::Face());
    cam.getFrustum(screen, f);
    EXPECT_EQ(f.vertexPos.size(), 8);
    EXPECT_EQ(f.faceArray.size(), 5);
    EXPECT_EQ(f.faceArray[0].vertexIndex[0], 3);
}

TEST(GCamera, ZeroHeightViewportDoesNotFault) {
    GCamera cam;
    const Rect2D flat(0, 0, 800, 0);
    const GCamera::Frustum f = cam.frustum(flat);
    EXPECT_EQ(f.vertexPos.size(), 8);
    // The near rectangle's width is scaled by width / height, and a height of 0 makes that
    // division infinite.
    EXPECT_FALSE(f.vertexPos[0].xyz().isFinite());
    const Vector3 p = cam.project(Vector3(0, 0, -10), flat);
    // The pixel scale is a multiple of the height, so it falls to 0.
    EXPECT_EQ(p.z, 0.0f);
}

}  // namespace

}  // namespace g_camera_test
