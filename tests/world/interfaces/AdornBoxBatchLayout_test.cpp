/*
 * Builds batches of boxes, lays them out as chunks of faces and checks what visibleRanges picks
 * from them. The expected answer comes from a plain loop over the batch's boxes and their face
 * bits, so it does not depend on how the layout groups anything. Ranges are positions in
 * layout.faces(), and facesIn turns them back into (box, face) pairs that can be compared with
 * that loop. Leaving out a face that may show is an error, while keeping one too many is only
 * bounded by a share of the total.
 */
#include "world/interfaces/AdornBoxBatchLayout.h"

#include "world/interfaces/DrawAdorn.h"

#include "V3D/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace VNT;

namespace {

using Layout = AdornBoxBatchLayout;

const V3D::Color4 kBlue(0.1f, 0.6f, 1.0f, 1.0f);
const V3D::Color4 kOrange(1.0f, 0.5f, 0.0f, 1.0f);

// The selection boxes of a grid of bricks, columns x rows, 6 studs apart,
// all turned alike.
AdornBoxBatch brickGrid(int columns, int rows, const V3D::Matrix3& rotation = V3D::Matrix3::identity()) {
    // Each brick adds twelve bars with four faces each, so 30 x 30 bricks make 10,800 boxes and
    // 43,200 faces. The height 0.6 is half of 1.2, which stands the unturned bricks on y = 0.
    AdornBoxBatch batch;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            DrawAdorn::addSelectionBox(V3D::CoordinateFrame(rotation, V3D::Vector3(6.0f * i, 0.6f, 6.0f * j)),
                                       V3D::Vector3(4, 1.2f, 2), batch, kBlue);
    return batch;
}

// The faces of the ranges, as (box, face) pairs.
std::set<std::pair<std::uint32_t, int>> facesIn(const Layout& layout, const std::vector<Layout::Range>& ranges) {
    // A set, so a face named by two ranges counts once and the sizes compared below are of
    // distinct faces.
    std::set<std::pair<std::uint32_t, int>> out;
    for (const Layout::Range& range : ranges)
        for (std::size_t i = range.first; i < range.first + range.count; ++i)
            out.insert({layout.faces()[i].box, layout.faces()[i].face});
    return out;
}

// Faces 0 to 2 look along +x, +y and +z, faces 3 to 5 along the negative axes: face 4 gives axis 1
// and the sign -1, so -y in the box's frame.
V3D::Vector3 faceNormal(const AdornBox& b, int f) {
    V3D::Vector3 axis;
    axis[f % 3] = f < 3 ? 1.0f : -1.0f;
    return b.frame.vectorToWorldSpace(axis);
}

// Whether any corner of the face is in front of the eye (the face may be
// turned towards it).
bool turnedTowards(const AdornBox& b, int f, const V3D::Vector3& eye, float w) {
    // With w = 1 the result is n . (eye - centre), the eye's signed distance from the face's
    // plane. With w = 0 the eye is a direction and the centre drops out.
    const V3D::Vector3 n = faceNormal(b, f);
    V3D::Vector3 centre = (b.box.low() + b.box.high()) * 0.5f;
    // Moves the box's middle onto the face: for face 4 only y changes, to the low side.
    centre[f % 3] = f < 3 ? b.box.high()[f % 3] : b.box.low()[f % 3];
    // The small negative bound counts a face seen exactly edge on as turned towards the eye, so
    // rounding cannot excuse leaving it out.
    return n.dot(eye) - w * n.dot(b.frame.pointToWorldSpace(centre)) > -1e-6f;
}

}  // namespace

TEST(AdornBoxBatchLayout, EveryFaceOnceColourRunsInOrderAndSmallChunks) {
    // Two runs of blue around a run of orange: the orange boxes stay
    // between the blue ones however the runs are chunked.
    AdornBoxBatch batch = brickGrid(30, 30);
    const std::size_t firstRun = batch.boxes().size();
    // Every seventh orange box (i = 0, 7, ... 35, six in all) has no face bits and must add
    // nothing to the layout.
    for (int i = 0; i < 40; ++i)
        batch.add(V3D::CoordinateFrame(V3D::Vector3(float(i), 0, -10)),
                  V3D::AABox(V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1)), kOrange,
                  std::uint8_t(i % 7 == 0 ? 0 : kAllBoxFaces));
    const std::size_t secondRun = batch.boxes().size();
    // The same blue as the first run, but with orange in between, so the two must not be merged.
    AdornBoxBatch tail = brickGrid(3, 3);
    for (const AdornBox& b : tail.boxes())
        batch.add(b.frame, b.box, b.color, b.faces);
    const Layout layout(batch);

    std::size_t named = 0;
    std::set<std::pair<std::uint32_t, int>> expected;
    for (std::uint32_t i = 0; i < batch.boxes().size(); ++i)
        for (int f = 0; f < 6; ++f)
            if ((batch.boxes()[i].faces >> f) & 1) {
                expected.insert({i, f});
                ++named;
            }
    ASSERT_EQ(layout.faces().size(), named);
    EXPECT_EQ(layout.faceCount(), named);
    std::set<std::pair<std::uint32_t, int>> seen;
    int run = 0;
    for (const AdornBoxBatchFace& face : layout.faces()) {
        // insert reports false for a face already seen. Together with the comparison to expected
        // after the loop this means every wanted face comes exactly once.
        EXPECT_TRUE(seen.insert({face.box, face.face}).second) << "face " << face.box << "/" << int(face.face);
        // The order inside a run is left free; only the number of the run may never go down.
        const int runOfBox = face.box < firstRun ? 0 : (face.box < secondRun ? 1 : 2);
        EXPECT_GE(runOfBox, run) << "box " << face.box << " came after a later run";
        run = runOfBox;
    }
    EXPECT_EQ(seen, expected);
    // 10,800 + 9 x 12 blue boxes and 40 orange ones: chunks of at most
    // 256 boxes (43 + 1 + 1 at least), not one per box.
    EXPECT_GE(layout.chunkCount(), 45u);
    // About 10,900 boxes in 120 chunks is some 91 a chunk, which leaves room for chunks that are
    // not full.
    EXPECT_LE(layout.chunkCount(), 120u);

    // Seeing everything: one range per run of colour.
    std::vector<Layout::Range> ranges;
    layout.visibleRanges(Layout::View(), ranges);
    // Neighbouring chunks of one colour have to be joined, as there are at least 45 chunks but
    // only three ranges. The assertion also guards the indexing below.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].color, kBlue);
    EXPECT_EQ(ranges[1].color, kOrange);
    EXPECT_EQ(ranges[2].color, kBlue);
    EXPECT_EQ(ranges[2].first + ranges[2].count, named);

    // The same batch always gives the same order.
    const Layout again(batch);
    ASSERT_EQ(again.faces().size(), layout.faces().size());
    for (std::size_t i = 0; i < layout.faces().size(); ++i)
        ASSERT_TRUE(again.faces()[i].box == layout.faces()[i].box && again.faces()[i].face == layout.faces()[i].face)
            << i;
}

TEST(AdornBoxBatchLayout, ChunksOutsideTheViewAreLeftOutAndNothingThatMayShow) {
    // The grid reaches from 0 to 39 x 6 = 234 studs both ways, so the view's middle lies well
    // inside it.
    const AdornBoxBatch batch = brickGrid(40, 40);
    const Layout layout(batch);
    // A view that shows only what lies within 30 studs of (60, 0, 60).
    const V3D::Vector3 middle(60, 0, 60);
    Layout::View view;
    // The centre and radius describe a sphere, kept when it overlaps the ball of 30 studs. The
    // lambda refers to middle, which therefore has to outlive the view.
    view.mayShow = [&](const V3D::Vector3& centre, float radius) { return (centre - middle).length() < 30 + radius; };
    std::vector<Layout::Range> ranges;
    layout.visibleRanges(view, ranges);
    const auto shown = facesIn(layout, ranges);
    std::size_t near = 0;
    for (std::uint32_t i = 0; i < batch.boxes().size(); ++i) {
        const AdornBox& b = batch.boxes()[i];
        // The distance is to the brick's centre, the origin of the frame its twelve bars share.
        // Using 28 instead of 30 asks nothing about bricks at the very rim.
        if ((b.frame.translation - middle).length() > 28)
            continue;
        ++near;
        for (int f = 0; f < 6; ++f)
            if ((b.faces >> f) & 1)
                EXPECT_TRUE(shown.count({i, f})) << "box " << i << " face " << f;
    }
    // 69 bricks lie this near, 828 boxes, so the loop above cannot pass by checking nothing.
    EXPECT_GT(near, 100u);
    // The ball covers about a twentieth of the grid; a quarter allows for whole chunks that stick
    // out of it.
    EXPECT_LT(shown.size(), layout.faceCount() / 4) << "most chunks lie far outside";
}

TEST(AdornBoxBatchLayout, GroupsTurnedAwayAreLeftOutOnlyWhenBackFacesAreCulled) {
    // Boxes turned alike and boxes each turned its own way; eyes in
    // perspective (w 1) and directions of parallel views (w 0), some
    // inside the grid, some above it, one on a face's plane.
    const V3D::Matrix3 slant = V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 2, 3).direction(), 0.7f);
    AdornBoxBatch mixed;
    // The fixed seed makes a failure come back on the next run.
    std::mt19937 random(7);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    for (int i = 0; i < 600; ++i) {
        // The axis always has y = 1 before it is normalized, so it can never be the zero vector.
        const V3D::Matrix3 r =
            V3D::Matrix3::fromAxisAngle(V3D::Vector3(uniform(-1, 1), 1, uniform(-1, 1)).direction(), uniform(0, 3));
        const V3D::Vector3 at(uniform(-50, 50), uniform(0, 10), uniform(-50, 50));
        DrawAdorn::addSelectionBox(V3D::CoordinateFrame(r, at), V3D::Vector3(2, 1, 4), mixed, kBlue);
    }
    const struct {
        const char* name;
        AdornBoxBatch batch;
    } batches[] = {
        {"axis-aligned grid", brickGrid(30, 30)}, {"slanted grid", brickGrid(20, 20, slant)}, {"mixed", mixed}};
    const struct {
        V3D::Vector3 eye;
        float w;
    } eyes[] = {
        {V3D::Vector3(90, 80, 90), 1},
        {V3D::Vector3(-40, 30, 20), 1},
        {V3D::Vector3(30, 0.6f, 31), 1},
        {V3D::Vector3(60, 2.3f, 60), 1},
        {V3D::Vector3(1, 2, 0.5f).direction(), 0},
        {V3D::Vector3(0, -1, 0), 0},
    };
    for (const auto& b : batches) {
        const Layout layout(b.batch);
        for (const auto& e : eyes) {
            const std::string what = std::string(b.name) + " eye " + std::to_string(e.eye.x) + "," +
                                     std::to_string(e.eye.y) + "," + std::to_string(e.eye.z) + " w " +
                                     std::to_string(e.w);
            Layout::View view;
            // mayShow stays unset, so only the direction of the faces decides here.
            view.eye = e.eye;
            view.eyeW = e.w;
            std::vector<Layout::Range> ranges;
            layout.visibleRanges(view, ranges);
            EXPECT_EQ(facesIn(layout, ranges).size(), layout.faceCount()) << what << ": no culling, all faces";
            view.cullsBackFaces = true;
            // The vector still holds the ranges of the call before. They have to be replaced, not
            // added to, or every face would count as shown and the last check would fail.
            layout.visibleRanges(view, ranges);
            const auto shown = facesIn(layout, ranges);
            std::size_t towards = 0;
            for (std::uint32_t i = 0; i < b.batch.boxes().size(); ++i)
                for (int f = 0; f < 6; ++f)
                    if (((b.batch.boxes()[i].faces >> f) & 1) && turnedTowards(b.batch.boxes()[i], f, e.eye, e.w)) {
                        ++towards;
                        EXPECT_TRUE(shown.count({i, f})) << what << ": box " << i << " face " << f;
                    }
            EXPECT_GE(shown.size(), towards) << what;
            // Only the first two eyes are higher than 10; the directions of the parallel views
            // have a y below 1. The mixed batch has no common far side to leave out, so no saving
            // is asked of it.
            if (std::string(b.name) != "mixed" && e.eye.y > 10)
                EXPECT_LT(shown.size(), layout.faceCount() * 3 / 4) << what << ": the far sides are left out";
        }
    }
}
