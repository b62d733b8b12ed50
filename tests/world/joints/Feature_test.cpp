// The drawing of motor features and holes.
#include "world/joints/Feature.h"

#include "world/joints/Hole.h"
#include "world/joints/MotorFeature.h"
#include "world/RecordingAdorn.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// Compares by distance, and a failure prints the whole actual vector. The tolerance takes up the
// rounding of a quarter turn given as a float angle, which can leave tiny residues where zeros are
// expected.
void expectNear(const V3D::Vector3& expected, const V3D::Vector3& actual, const char* what) {
    EXPECT_LT((expected - actual).length(), 1e-5f) << what << ": " << actual.x << " " << actual.y << " " << actual.z;
}

TEST(Feature, EachKindDrawsItsCylinderAlongItsAxisAndALargerOneWhenSelected) {
    // A part turned a quarter about z: its Top face looks along -X.
    auto part = partAt(V3D::Vector3(10, 5, 0), nullptr, V3D::Vector3(4, 1, 2));
    // The turn maps local y to world -X, so the Top centre at local (0, 0.5, 0) lands at (10 -
    // 0.5, 5, 0) = (9.5, 5, 0).
    part->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 1.5707964f), V3D::Vector3(10, 5, 0)));
    const struct {
        const char* name;
        std::shared_ptr<Feature> feature;
        float length;
        V3D::Color4 color;
        V3D::Vector3 axis;
    } rows[] = {
        {"motor feature: a yellow axle out of the face", make<MotorFeature>(), 1.0f, V3D::Color4(1, 1, 0, 1),
         V3D::Vector3(-1, 0, 0)},
        {"hole: a short black ring into the part", make<Hole>(), 0.2f, V3D::Color4(0, 0, 0, 1), V3D::Vector3(1, 0, 0)},
    };
    for (const auto& row : rows) {
        // Both kinds are put on the same face, so the rows differ only in direction, length and
        // colour.
        row.feature->setFaceId(FaceTop);
        RecordingAdorn adorn;
        row.feature->render3dAdorn(&adorn);
        row.feature->render3dSelect(&adorn, 0);
        EXPECT_TRUE(adorn.cylinders.empty()) << row.name << ": no part, nothing drawn";

        row.feature->setParent(part.get());
        row.feature->render3dAdorn(&adorn);
        row.feature->render3dSelect(&adorn, 0);
        // The adorn call came first, so index 0 is the feature's own cylinder and index 1 the
        // selection mark. A wrong count has to stop the test here, since both are indexed below.
        ASSERT_EQ(2u, adorn.cylinders.size()) << row.name;
        const RecordingAdorn::Cylinder& own = adorn.cylinders[0];
        EXPECT_EQ(0.3f, own.radius) << row.name;
        EXPECT_EQ(row.length, own.length) << row.name;
        EXPECT_EQ(row.color, own.color) << row.name;
        // The Top face's centre, half the part's height out along -X.
        expectNear(V3D::Vector3(9.5f, 5, 0), own.frame.translation, row.name);
        // Column 0 of the frame is compared as the cylinder's axis. Both kinds share a centre but
        // point opposite ways: -X leaves the part through Top, +X runs into it.
        expectNear(row.axis, own.frame.rotation.getColumn(0), row.name);

        const RecordingAdorn::Cylinder& selected = adorn.cylinders[1];
        EXPECT_EQ(0.6f, selected.radius) << row.name;
        EXPECT_EQ(0.3f, selected.length) << row.name;
        EXPECT_EQ(V3D::Color4(0.1f, 0.6f, 1.0f, 1.0f), selected.color) << row.name;
        EXPECT_EQ(own.frame.translation, selected.frame.translation) << row.name;
        EXPECT_FALSE(row.feature->shouldRender2d()) << row.name;
    }
}

TEST(Feature, TheWorkspaceDrawsFeaturesBelowItsPartsAndTheSelectedOnesMarked) {
    OpenDataModel game;
    auto selection = make<TestSelection>();
    selection->setParent(game.get());
    auto part = partAt(V3D::Vector3(0, 5, 0), game.workspace());
    auto hole = make<Hole>();
    hole->setParent(part.get());

    RecordingAdorn adorn;
    game.workspace()->render3dAdorn(&adorn);
    ASSERT_EQ(1u, adorn.cylinders.size());
    EXPECT_EQ(0.2f, adorn.cylinders[0].length);

    selection->setSelection(hole.get());
    // The recorder keeps adding to its list, so it is emptied before each further pass; otherwise
    // the cylinder of the first pass would be counted again.
    adorn.cylinders.clear();
    game.workspace()->render3dAdorn(&adorn);
    ASSERT_EQ(2u, adorn.cylinders.size());
    // The mark has radius 0.6 and the hole itself 0.3, so the first entry tells the drawing order.
    EXPECT_EQ(0.6f, adorn.cylinders[0].radius) << "the selection mark first";

    selection->clearSelection();
    hole->setParent(nullptr);
    adorn.cylinders.clear();
    game.workspace()->render3dAdorn(&adorn);
    EXPECT_TRUE(adorn.cylinders.empty()) << "a feature that left is no longer drawn";
}

}  // namespace
