/*
 * Calls the drawing functions of DrawAdorn with a RecordingAdorn and checks the shapes that end up
 * in its lists. Most tests first assert how many shapes there are, then look at them by index, so
 * the order of drawing is part of what some of them fix. Parts come from brick and often stand in
 * slantedFrame, where a mix-up between part space and world space changes the numbers. The last
 * two tests draw nothing: one intersects rays with part shapes, the other loads a texture and has
 * to change the static asset folder for it.
 */
#include "world/interfaces/DrawAdorn.h"

#include "V3D/Math.h"
#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "core/Creatable.h"
#include "world/interfaces/AdornBoxBatch.h"
#include "world/RecordingAdorn.h"
#include "world/parts/PartFrameRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <memory>

using namespace VNT;
using namespace VNT::test;

namespace {

// Compares by the distance between the two points, so a small error on several axes adds up. A NaN
// fails as well, since no comparison with it is true.
void expectNear(const V3D::Vector3& expected, const V3D::Vector3& actual, const std::string& what) {
    EXPECT_LT((expected - actual).length(), 1e-5f) << what << ": " << actual.x << " " << actual.y << " " << actual.z;
}

// A frame turned about a slanted axis, so that no two faces share an axis
// by accident.
V3D::CoordinateFrame slantedFrame() {
    // The translation is not zero either, so code that drops the position fails like code that
    // drops the rotation.
    return V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 2, 3).direction(), 0.7f),
                                V3D::Vector3(5, -2, 9));
}

// Sets only size and frame. The shape and the surfaces keep the record's defaults, and a test that
// depends on them sets them itself.
PartFrameRecord brick(const V3D::Vector3& size, const V3D::CoordinateFrame& frame = V3D::CoordinateFrame()) {
    PartFrameRecord record;
    record.size = size;
    record.frame = frame;
    return record;
}

TEST(DrawAdorn, AFaceCylinderLiesAlongTheFacesNormalOfTheFrame) {
    const V3D::CoordinateFrame frame = slantedFrame();
    // Walks the faces as integers, which needs the NormalId values from FaceRight to FaceFront to
    // follow each other without gaps.
    for (int f = FaceRight; f <= FaceFront; ++f) {
        const NormalId face = static_cast<NormalId>(f);
        const std::string name = "face " + std::to_string(f);
        RecordingAdorn adorn;
        // The length goes in before the radius. The two differ, so swapping them shows in the
        // checks below.
        DrawAdorn::faceCylinder(&adorn, frame, face, 1.5f, 0.25f, V3D::Color3(0.2f, 0.4f, 0.6f));
        ASSERT_EQ(1u, adorn.cylinders.size()) << name;
        const RecordingAdorn::Cylinder& c = adorn.cylinders[0];
        EXPECT_EQ(0.25f, c.radius) << name;
        EXPECT_EQ(1.5f, c.length) << name;
        EXPECT_EQ(V3D::Color4(0.2f, 0.4f, 0.6f, 1.0f), c.color) << name << ": opaque";
        EXPECT_EQ(V3D::Color4::clear(), c.second) << name;
        EXPECT_EQ(frame.translation, c.frame.translation) << name << ": centred on the frame's origin";
        // The cylinder's axis is x of the frame it is drawn in.
        expectNear(frame.rotation * normalIdToVector3(face), c.frame.rotation.getColumn(0), name + " axis");
        // Still a rotation: right-handed and orthonormal.
        expectNear(c.frame.rotation.getColumn(2), c.frame.rotation.getColumn(0).cross(c.frame.rotation.getColumn(1)),
                   name + " handedness");
    }
}

// In a batch the same bars come with their two ends left out: the
// faces across each bar's axis, which the bars across it cover.
TEST(DrawAdorn, ABatchedSelectionBoxIsTheSameBarsWithoutTheirEnds) {
    const V3D::CoordinateFrame frame = slantedFrame();
    RecordingAdorn adorn;
    // Draws the same box once directly and once into a batch. The bars are then compared index by
    // index, so both ways must produce them in the same order.
    DrawAdorn::selectionBox(brick(V3D::Vector3(4, 1, 2), frame), &adorn, V3D::Color4(0.3f, 0.2f, 0.1f, 1));
    AdornBoxBatch batch;
    DrawAdorn::addSelectionBox(frame, V3D::Vector3(4, 1, 2), batch, V3D::Color4(0.3f, 0.2f, 0.1f, 1));
    ASSERT_EQ(batch.boxes().size(), adorn.boxes.size());
    for (std::size_t i = 0; i < batch.boxes().size(); ++i) {
        const AdornBox& b = batch.boxes()[i];
        EXPECT_TRUE(b.frame == frame);
        // Exact equality without a tolerance: both ways have to arrive at the very same corners.
        EXPECT_TRUE(b.box.low() == adorn.boxes[i].box.low() && b.box.high() == adorn.boxes[i].box.high()) << i;
        EXPECT_EQ(b.color, V3D::Color4(0.3f, 0.2f, 0.1f, 1));
        // The bar's axis is the one along which it is longest.
        const V3D::Vector3 extent = b.box.high() - b.box.low();
        // For 4 x 1 x 2 a bar is 4.3, 1.3 or 2.3 long and 0.3 thick, so the longest axis is never
        // in doubt.
        const int along = extent.x > extent.y && extent.x > extent.z ? 0 : (extent.y > extent.z ? 1 : 2);
        // Bits f and f + 3 are the two faces across one axis. A bar along y (1) loses bits 1 and 4
        // and keeps its faces across x and z.
        EXPECT_EQ(b.faces, kAllBoxFaces & ~(1 << along) & ~(1 << (along + 3))) << i;
    }
}

TEST(DrawAdorn, ASelectionBoxIsTwelveBarsReachingBeyondTheEdges) {
    const V3D::CoordinateFrame frame = slantedFrame();
    RecordingAdorn adorn;
    DrawAdorn::selectionBox(brick(V3D::Vector3(4, 1, 2), frame), &adorn, V3D::Color4(0.3f, 0.2f, 0.1f, 0.5f));
    ASSERT_EQ(12u, adorn.boxes.size());
    // The end of a bar along each axis: half the size plus 0.15.
    const float ends[3] = {2.15f, 0.65f, 1.15f};
    int alongAxis[3] = {0, 0, 0};
    for (const RecordingAdorn::Box& bar : adorn.boxes) {
        EXPECT_TRUE(bar.frame == frame) << "drawn in the part's frame";
        EXPECT_EQ(V3D::Color4(0.3f, 0.2f, 0.1f, 0.5f), bar.color);
        EXPECT_EQ(V3D::Color4::clear(), bar.second);
        const V3D::Vector3 low = bar.box.low();
        const V3D::Vector3 high = bar.box.high();
        int along = -1;
        for (int a = 0; a < 3; ++a) {
            // No bar is 0.3 long, so this extent tells the axes across a bar from the one along
            // it. Across y, for example, a bar from 0.35 to 0.65 has its middle at 0.5, which is
            // 0.65 - 0.15 and so the edge of the part.
            if (std::fabs(high[a] - low[a] - 0.3f) < 1e-5f) {
                // Across the bar: 0.3 thick, centred on an edge.
                EXPECT_NEAR(ends[a] - 0.15f, std::fabs(low[a] + high[a]) * 0.5f, 1e-5f) << a;
            } else {
                along = a;
                EXPECT_NEAR(-ends[a], low[a], 1e-5f) << a;
                EXPECT_NEAR(ends[a], high[a], 1e-5f) << a;
            }
        }
        // Stops before -1 is used as an index, in case all three extents were 0.3.
        ASSERT_NE(-1, along);
        ++alongAxis[along];
    }
    // A box has twelve edges, four parallel to each axis.
    EXPECT_EQ(4, alongAxis[0]);
    EXPECT_EQ(4, alongAxis[1]);
    EXPECT_EQ(4, alongAxis[2]);
}

TEST(DrawAdorn, APartSelectionIsOrangeWhenHighlighted) {
    EXPECT_EQ(V3D::Color3(0.1f, 0.6f, 1.0f), DrawAdorn::selectionColor());
    const struct {
        bool highlight;
        // Both colours are opaque; without the highlight it is selectionColor with an alpha of 1.
        V3D::Color4 color;
    } rows[] = {{false, V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f)}, {true, V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f)}};
    for (const auto& row : rows) {
        RecordingAdorn adorn;
        DrawAdorn::partSelection(brick(V3D::Vector3(2, 2, 2)), &adorn, row.highlight);
        ASSERT_EQ(12u, adorn.boxes.size()) << row.highlight;
        EXPECT_EQ(row.color, adorn.boxes[0].color) << row.highlight;
    }
}

TEST(DrawAdorn, OnlyHingeAndMotorFacesDrawFeatures) {
    const V3D::Color3 motorColor(0.2f, 0.9f, 0.3f);
    const V3D::Color4 yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const struct {
        // How many cylinders a surface type draws: a hinge has just the axle, both kinds of motor
        // add a disc to it.
        SurfaceType type;
        std::size_t cylinders;
    } rows[] = {{SMOOTH, 0}, {GLUE, 0}, {WELD, 0}, {STUDS, 0}, {INLET, 0}, {HINGE, 1}, {MOTOR, 2}, {STEPPING_MOTOR, 2}};
    const V3D::CoordinateFrame frame = slantedFrame();
    for (const auto& row : rows) {
        for (int face = 0; face < 6; ++face) {
            const std::string name = std::to_string(row.type) + " on face " + std::to_string(face);
            PartFrameRecord part = brick(V3D::Vector3(4, 1, 2), frame);
            // Only this face changes. The other five keep the default surface, which has to draw
            // nothing for the counts to hold.
            part.surfaces[face] = row.type;
            RecordingAdorn adorn;
            DrawAdorn::surfaceFeatures(part, &adorn, motorColor);
            // Asserted, as cylinders[0] and cylinders[1] are read below.
            ASSERT_EQ(row.cylinders, adorn.cylinders.size()) << name;
            if (row.cylinders == 0) {
                // These types must not even leave a frame set on the adorn.
                EXPECT_TRUE(adorn.frames.empty() && adorn.boxes.empty() && adorn.quads.empty()) << name;
                continue;
            }
            const RecordingAdorn::Cylinder& axle = adorn.cylinders[0];
            EXPECT_EQ(0.2f, axle.radius) << name;
            EXPECT_EQ(1.0f, axle.length) << name;
            EXPECT_EQ(yellow, axle.color) << name;
            // Through the face's centre, along its normal (either sign).
            const V3D::Vector3 normal = normalIdToVector3(static_cast<NormalId>(face));
            // Half the size on each axis times the normal, of which one component is not zero: the
            // bottom face gives (0, -0.5, 0).
            const V3D::Vector3 centre(normal.x * 2.0f, normal.y * 0.5f, normal.z * 1.0f);
            expectNear(frame.pointToWorldSpace(centre), axle.frame.translation, name + " centre");
            // The dot product is 1 or -1 for parallel axes. fabs accepts both, as a cylinder looks
            // the same from either end.
            EXPECT_NEAR(1.0f, std::fabs(axle.frame.rotation.getColumn(0).dot(frame.rotation * normal)), 1e-5f) << name;
            if (row.cylinders == 2) {
                // The disc is drawn after the axle in the same frame. It is wider (0.4 against
                // 0.2) and shorter (0.25 against 1), so the axle sticks out of it on both sides.
                const RecordingAdorn::Cylinder& disc = adorn.cylinders[1];
                EXPECT_EQ(0.4f, disc.radius) << name;
                EXPECT_EQ(0.25f, disc.length) << name;
                EXPECT_EQ(V3D::Color4(0.2f, 0.9f, 0.3f, 1.0f), disc.color) << name;
                EXPECT_TRUE(disc.frame == axle.frame) << name;
            }
        }
    }
}

TEST(DrawAdorn, ACylinderPartHasACrossOnEachEnd) {
    // x is the axis of the cylinder: its length 3 gives 3 x 0.51 = 1.53, just outside the end, and
    // the 2 x 2 across it gives the radius 1.
    PartFrameRecord part = brick(V3D::Vector3(3, 2, 2), slantedFrame());
    part.shape = Part::CYLINDER;
    RecordingAdorn adorn;
    // The red passed in must not colour the crosses, which are expected in grey below.
    DrawAdorn::partFeatures(part, &adorn, V3D::Color3(1, 0, 0));
    EXPECT_TRUE(adorn.cylinders.empty()) << "no moving faces";
    ASSERT_EQ(4u, adorn.quads.size());
    // Radius 1: arms 0.7 long and 0.1 wide to either side, at x = +-0.51 L.
    const V3D::Vector3 expected[4][2] = {{V3D::Vector3(1.53f, 0.7f, 0.1f), V3D::Vector3(1.53f, -0.7f, -0.1f)},
                                         {V3D::Vector3(1.53f, 0.1f, 0.7f), V3D::Vector3(1.53f, -0.1f, -0.7f)},
                                         {V3D::Vector3(-1.53f, 0.7f, 0.1f), V3D::Vector3(-1.53f, -0.7f, -0.1f)},
                                         {V3D::Vector3(-1.53f, 0.1f, 0.7f), V3D::Vector3(-1.53f, -0.1f, -0.7f)}};
    // The table holds only the opposite corners c0 and c2 of each quad. Quads 0 and 1 make the
    // cross at +x, 2 and 3 the one at -x, each time with the arm along y first.
    for (int i = 0; i < 4; ++i) {
        const RecordingAdorn::Quad& q = adorn.quads[static_cast<std::size_t>(i)];
        const std::string name = "quad " + std::to_string(i);
        EXPECT_TRUE(q.frame == part.frame) << name;
        EXPECT_EQ(V3D::Color4(0.5f, 0.5f, 0.5f, 1.0f), q.color) << name;
        expectNear(expected[i][0], q.corners[0], name + " c0");
        expectNear(expected[i][1], q.corners[2], name + " c2");
        // c1 and c3 mirror c0 across the y and z axes in turn.
        expectNear(V3D::Vector3(q.corners[0].x, -q.corners[0].y, q.corners[0].z), q.corners[1], name + " c1");
        // For quad 0 the corners run (0.7, 0.1), (-0.7, 0.1), (-0.7, -0.1), (0.7, -0.1) in y and
        // z, so they go round the outline without crossing it.
        expectNear(V3D::Vector3(q.corners[0].x, q.corners[0].y, -q.corners[0].z), q.corners[3], name + " c3");
    }
}

TEST(DrawAdorn, AFaceOutlineFramesTheFaceWithFourBars) {
    const float half[3] = {1.0f, 1.0f, 1.0f};
    for (int face = 0; face < 6; ++face) {
        RecordingAdorn adorn;
        // 0.2 is half the thickness of a bar: it reaches that far to both sides of the edge it
        // follows.
        DrawAdorn::faceOutline(&adorn, half, 0.2f, face, V3D::Color4(0, 1, 0, 1));
        ASSERT_EQ(4u, adorn.boxes.size()) << face;
        // Same numbering as the face bits of a batch: face 4 gives n = 1 and s = -1, the bottom.
        const int n = face % 3;
        const float s = face < 3 ? 1.0f : -1.0f;
        for (const RecordingAdorn::Box& bar : adorn.boxes) {
            // Bottom (face 4): every bar between y = -1.2 and y = -0.8.
            EXPECT_FLOAT_EQ(s - 0.2f, bar.box.low()[n]) << face;
            EXPECT_FLOAT_EQ(s + 0.2f, bar.box.high()[n]) << face;
            // In the plane: one axis crosses the whole face, the other sits
            // on an edge.
            for (int a = 0; a < 3; ++a) {
                if (a == n)
                    continue;
                // A bar is 2 x (1 + 0.2) = 2.4 long, so that the bars meet at the corners, and 2 x
                // 0.2 = 0.4 thick.
                const float span = bar.box.high()[a] - bar.box.low()[a];
                EXPECT_TRUE(std::fabs(span - 2.4f) < 1e-5f || std::fabs(span - 0.4f) < 1e-5f) << face;
            }
        }
    }
}

TEST(DrawAdorn, ASurfaceHighlightOutlinesTheFaceOfThePart) {
    const V3D::CoordinateFrame frame = slantedFrame();
    RecordingAdorn adorn;
    // The part is 1 high, so its bottom lies at y = -0.5 in its own frame, and bars reaching 0.2
    // to either side span -0.7 to -0.3.
    DrawAdorn::surfaceHighlight(brick(V3D::Vector3(4, 1, 2), frame), FaceBottom, &adorn, V3D::Color4(1, 0, 1, 1));
    ASSERT_EQ(4u, adorn.boxes.size());
    for (const RecordingAdorn::Box& bar : adorn.boxes) {
        EXPECT_TRUE(bar.frame == frame);
        EXPECT_FLOAT_EQ(-0.7f, bar.box.low().y);
        EXPECT_FLOAT_EQ(-0.3f, bar.box.high().y);
    }
}

TEST(DrawAdorn, HandlesKeepTheirSizeOnScreenBeyondTheThreshold) {
    // Up to 28.66242 studs the radius stays 0.5, even at distance 0. Beyond that it grows in
    // proportion: twice the distance gives 1.0, and 100 studs give 0.5 x 100 / 28.66242 = 1.74444.
    const struct {
        float distance;
        float radius;
    } rows[] = {{0.0f, 0.5f}, {10.0f, 0.5f}, {28.66242f, 0.5f}, {57.32484f, 1.0f}, {100.0f, 1.7444445f}};
    // Away from the origin, so the radius has to come from the distance to the camera and not from
    // the handle's own position.
    const V3D::Vector3 camera(1, 2, 3);
    for (const auto& row : rows)
        EXPECT_NEAR(row.radius, DrawAdorn::handleRadius(camera, camera + V3D::Vector3(0, 0, row.distance)), 1e-5f)
            << row.distance;
}

TEST(DrawAdorn, ResizeHandlesAreSpheresThreeStudsBeyondTheFaces) {
    const V3D::CoordinateFrame frame = slantedFrame();
    // At 40 studs from the part's centre, with handles at most 5 from it, each handle is at least
    // 35 away and so beyond the distance where handles start to grow.
    const V3D::Vector3 camera = frame.translation + V3D::Vector3(0, 0, 40);
    RecordingAdorn adorn;
    DrawAdorn::dragHandles3d(V3D::Vector3(4, 1, 2), frame, &adorn, DrawAdorn::RESIZE_HANDLES, camera);
    ASSERT_EQ(6u, adorn.spheres.size());
    // Half the size plus 3: 2 + 3, 0.5 + 3 and 1 + 3. The three negative sides come first, the
    // reverse of the NormalId order, and the loop relies on it.
    const V3D::Vector3 offsets[6] = {V3D::Vector3(-5, 0, 0), V3D::Vector3(0, -3.5f, 0), V3D::Vector3(0, 0, -4),
                                     V3D::Vector3(5, 0, 0),  V3D::Vector3(0, 3.5f, 0),  V3D::Vector3(0, 0, 4)};
    for (int i = 0; i < 6; ++i) {
        const RecordingAdorn::Sphere& s = adorn.spheres[static_cast<std::size_t>(i)];
        const V3D::Vector3 at = frame.pointToWorldSpace(offsets[i]);
        const std::string name = "handle " + std::to_string(i);
        expectNear(at, s.frame.translation, name);
        // The sphere's frame is moved to the handle but not turned with the part; the sphere
        // itself sits at that frame's origin.
        EXPECT_TRUE(s.frame.rotation == V3D::Matrix3::identity()) << name;
        expectNear(V3D::Vector3(), s.sphere.center, name + " centre");
        // Each handle is sized by its own distance from the camera, so the six radii need not
        // agree.
        EXPECT_FLOAT_EQ(DrawAdorn::handleRadius(camera, at), s.sphere.radius) << name;
        EXPECT_EQ(V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f), s.color) << name;
    }
    EXPECT_GT(adorn.spheres[0].sphere.radius, 0.5f) << "far handles grow";
}

TEST(DrawAdorn, MoveHandlesAreOrangeArrowsOutOfTheFaceCentres) {
    const V3D::CoordinateFrame frame = slantedFrame();
    const V3D::Vector3 camera = frame.translation + V3D::Vector3(0, 0, 40);
    RecordingAdorn adorn;
    DrawAdorn::dragHandles3d(V3D::Vector3(4, 1, 2), frame, &adorn, DrawAdorn::MOVE_HANDLES, camera);
    ASSERT_EQ(6u, adorn.rays.size());
    // The face centres are at half the size, without the 3 studs the resize handles are moved out
    // by, but in the same order.
    const V3D::Vector3 centres[6] = {V3D::Vector3(-2, 0, 0), V3D::Vector3(0, -0.5f, 0), V3D::Vector3(0, 0, -1),
                                     V3D::Vector3(2, 0, 0),  V3D::Vector3(0, 0.5f, 0),  V3D::Vector3(0, 0, 1)};
    for (int i = 0; i < 6; ++i) {
        const RecordingAdorn::Ray& r = adorn.rays[static_cast<std::size_t>(i)];
        const std::string name = "handle " + std::to_string(i);
        // Unlike the spheres, the arrows are drawn in the part's frame, so origin and direction
        // are in part space.
        EXPECT_TRUE(r.frame == frame) << name;
        expectNear(centres[i], r.ray.origin, name);
        // The direction of a face centre is its outward normal here, as only one of its
        // coordinates is not zero.
        expectNear(centres[i].direction() * 3.5f, r.ray.direction, name + " direction");
        // The distance to the camera is a matter of world space, so the centre is transformed
        // before the radius is taken.
        EXPECT_FLOAT_EQ(4.0f * DrawAdorn::handleRadius(camera, frame.pointToWorldSpace(centres[i])), r.scale) << name;
        EXPECT_EQ(V3D::Color4(1.0f, 0.5f, 0.0f, 1.0f), r.color) << name;
    }
}

TEST(DrawAdorn, HandlesIn2dAreSixSquaresAtTheProjectedPoints) {
    V3D::GCamera camera;
    camera.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 0, 30)));
    // In the second row the part stands at z = 28 and its handle on the +z side at 28 + 1 + 3 =
    // 32, past the camera at 30. Six squares are expected all the same.
    const struct {
        const char* what;
        V3D::CoordinateFrame frame;
    } rows[] = {{"in view", V3D::CoordinateFrame()},
                {"partly behind the camera", V3D::CoordinateFrame(V3D::Vector3(0, 0, 28))}};
    for (const auto& row : rows) {
        RecordingAdorn adorn;
        DrawAdorn::dragHandles2d(V3D::Vector3(4, 1, 2), row.frame, camera, &adorn, V3D::Color3(1, 0.5f, 0));
        ASSERT_EQ(6u, adorn.rects.size()) << row.what;
        EXPECT_EQ(V3D::Color4(1, 0.5f, 0, 1), adorn.rectColors[0]) << row.what;
    }
    RecordingAdorn adorn;
    // The camera looks straight at a part in the identity frame, so part space and world space
    // agree and the expected point can be projected directly.
    DrawAdorn::dragHandles2d(V3D::Vector3(4, 1, 2), V3D::CoordinateFrame(), camera, &adorn, V3D::Color3(1, 1, 1));
    // The first handle lies 5 studs along -x of the part.
    const V3D::Vector3 at = camera.project(V3D::Vector3(-5, 0, 0), adorn.getViewport());
    const V3D::Rect2D& square = adorn.rects[0];
    // The square reaches 3 to each side of the projected point, so its sides are 6 long.
    EXPECT_FLOAT_EQ(at.x - 3.0f, square.x0);
    EXPECT_FLOAT_EQ(at.y - 3.0f, square.y0);
    EXPECT_FLOAT_EQ(at.x + 3.0f, square.x1);
    EXPECT_FLOAT_EQ(at.y + 3.0f, square.y1);
    // The four checks above use the same projection as the expected point. This one is independent
    // of it and would notice left and right swapped.
    EXPECT_LT(square.x1, 400.0f) << "left of the centre";
}

TEST(DrawAdorn, ARayMeetsTheShapeOfThePart) {
    // The ball takes its radius 2 from half of x, the cylinder its radius 1 from y and z, with x
    // as its axis. A ray 1.2 from that axis therefore passes through the corner of the box, whose
    // edge is 1.41 away, and still misses the cylinder.
    const V3D::Vector3 size(4, 2, 2);
    const struct {
        const char* what;
        Part::PartType shape;
        V3D::Vector3 origin;
        // Not always of unit length: the slow row has 0.5 and must still report the point on the
        // surface.
        V3D::Vector3 direction;
        // Enlarges the shape, not the ray: at 2 the ball's radius is 4, so a ray 2.5 off the
        // centre, a miss at scale 1, enters at z = -sqrt(16 - 6.25).
        float scale;
        bool hits;
        // Only compared when hits is true.
        V3D::Vector3 point;
    } rows[] = {
        {"ball, head on", Part::BALL, V3D::Vector3(0, 0, -10), V3D::Vector3(0, 0, 1), 1.0f, true,
         V3D::Vector3(0, 0, -2)},
        {"ball, past its radius", Part::BALL, V3D::Vector3(0, 2.5f, -10), V3D::Vector3(0, 0, 1), 1.0f, false,
         V3D::Vector3()},
        {"ball, scaled up", Part::BALL, V3D::Vector3(0, 2.5f, -10), V3D::Vector3(0, 0, 1), 2.0f, true,
         V3D::Vector3(0, 2.5f, -std::sqrt(16.0f - 6.25f))},
        {"block, into a face", Part::BLOCK, V3D::Vector3(10, 0.5f, 0), V3D::Vector3(-1, 0, 0), 1.0f, true,
         V3D::Vector3(2, 0.5f, 0)},
        {"block, beside it", Part::BLOCK, V3D::Vector3(10, 1.5f, 0), V3D::Vector3(-1, 0, 0), 1.0f, false,
         V3D::Vector3()},
        {"block, pointing away", Part::BLOCK, V3D::Vector3(10, 0, 0), V3D::Vector3(1, 0, 0), 1.0f, false,
         V3D::Vector3()},
        {"cylinder, into its side", Part::CYLINDER, V3D::Vector3(1, 10, 0), V3D::Vector3(0, -1, 0), 1.0f, true,
         V3D::Vector3(1, 1, 0)},
        {"cylinder, into its end", Part::CYLINDER, V3D::Vector3(10, 0.5f, 0), V3D::Vector3(-1, 0, 0), 1.0f, true,
         V3D::Vector3(2, 0.5f, 0)},
        {"cylinder, past its end", Part::CYLINDER, V3D::Vector3(2.5f, 10, 0), V3D::Vector3(0, -1, 0), 1.0f, false,
         V3D::Vector3()},
        // Through the corner of its box, 1.2 from the axis.
        {"cylinder, past its rounded edge", Part::CYLINDER, V3D::Vector3(0, 10, 10 + 1.2f * std::sqrt(2.0f)),
         V3D::Vector3(0, -1, -1), 1.0f, false, V3D::Vector3()},
        {"cylinder, slow", Part::CYLINDER, V3D::Vector3(0, 10, 0), V3D::Vector3(0, -0.5f, 0), 1.0f, true,
         V3D::Vector3(0, 1, 0)},
    };
    for (const auto& row : rows) {
        PartFrameRecord part = brick(size);
        part.shape = row.shape;
        // A value no row expects, so writing to the point on a miss cannot go unnoticed.
        V3D::Vector3 hit(-99, -99, -99);
        const V3D::Ray ray = V3D::Ray::fromOriginAndDirection(row.origin, row.direction);
        EXPECT_EQ(row.hits, DrawAdorn::rayHitsPartShape(part, ray, hit, row.scale)) << row.what;
        if (row.hits)
            expectNear(row.point, hit, row.what);
        else
            EXPECT_EQ(V3D::Vector3(-99, -99, -99), hit) << row.what << ": left alone";
    }
    PartFrameRecord other = brick(size);
    // The ray below would meet a ball, a block and a cylinder of this size alike, so false can
    // only be due to the unknown shape.
    other.shape = static_cast<Part::PartType>(3);
    V3D::Vector3 hit;
    EXPECT_FALSE(DrawAdorn::rayHitsPartShape(
        other, V3D::Ray::fromOriginAndDirection(V3D::Vector3(0, 0, -10), V3D::Vector3(0, 0, 1)), hit, 1.0f));
}

TEST(DrawAdorn, ATextureFromContentIsAProxyOfTheAdornOrNull) {
    // The asset folder is static and outlives this test, so it is remembered here and put back at
    // the end.
    const std::string previous = ContentProvider::assetFolder();
    ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
    auto provider = Creatable<Instance>::createInstance<ContentProvider>();
    RecordingAdorn adorn;
    // The recording adorn makes no proxies; what it was asked for shows.
    EXPECT_EQ(nullptr, DrawAdorn::loadTexture(&adorn, provider.get(), ContentId("vntasset://sky/moon.jpg")));
    ASSERT_EQ(1u, adorn.textureFiles.size());
    EXPECT_EQ(ContentProvider::assetFile("sky/moon.jpg"), adorn.textureFiles[0]);
    // Missing content and a missing provider give null without an error.
    EXPECT_EQ(nullptr, DrawAdorn::loadTexture(&adorn, provider.get(), ContentId("vntasset://sky/none.jpg")));
    EXPECT_EQ(nullptr, DrawAdorn::loadTexture(&adorn, nullptr, ContentId("vntasset://sky/moon.jpg")));
    // Still the one request from before: neither failure got as far as asking the adorn for a
    // texture.
    EXPECT_EQ(1u, adorn.textureFiles.size());
    // The folder before may not exist (the default of a bare machine).
    try {
        // An empty name means there was no folder to go back to. A folder that is refused throws,
        // and catching that keeps the checks above as the result of the test.
        if (!previous.empty())
            ContentProvider::setAssetFolder(previous);
    } catch (const std::exception&) {
    }
}

}  // namespace
