// A character as the subject of the workspace's Custom camera: the focus
// on the head, fading when the camera comes close (tools excepted), first
// person turning the character, and the local character taking over the
// camera when it enters the world.
#include "characters/humanoid/Humanoid.h"

#include "characters/CharacterScene.h"
#include "characters/StandInPlayers.h"
#include "core/DescribedCreatable.h"
#include "core/Service.h"
#include "physics/Primitive.h"
#include "support/TestSelection.h"
#include "world/camera/Camera.h"
#include "world/interfaces/IPlayers.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

const char sTestTool[] = "Tool";
// Stands in for a tool: an instance of class "Tool" that can hold a handle below the character.
class TestTool : public DescribedNonCreatable<TestTool, Instance, sTestTool> {};

const char sTestSelection[] = "Selection";
class TestSelection : public DescribedNonCreatable<TestSelection, Instance, sTestSelection>,
                      public Service,
                      public SelectionList {};

// Builds a camera in the state these tests need: in the workspace, current, of the Custom type and
// with the humanoid as its subject. The caller keeps the returned pointer for moving the camera
// and reading it back.
std::shared_ptr<Camera> customCamera(CharacterScene& s) {
    auto camera = make<Camera>();
    camera->setParent(s.workspace());
    s.workspace()->setCurrentCamera(camera.get());
    camera->setCameraType(Camera::Custom);
    camera->setCameraSubject(s.humanoid.get());
    return camera;
}

// Puts the camera `distance` from the head along +X, looking at it.
void cameraBeside(Camera& camera, const V3D::Vector3& head, float distance) {
    camera.setFocus(V3D::CoordinateFrame(head));
    V3D::CoordinateFrame goal(head + V3D::Vector3(distance, 0, 0));
    // The goal starts with no rotation, so it must be turned toward the head before it is handed
    // to the camera. The focus is set to the same point, which makes the focus distance equal to
    // `distance`.
    goal.lookAt(head, V3D::Vector3::unitY());
    camera.setCoordinateFrame(goal);
}

TEST(HumanoidCamera, FocusIsTheHead) {
    CharacterScene s;
    EXPECT_EQ(s.head->getCoordinateFrame(), s.humanoid->getLocation());
    // A humanoid without a model has no head to report.
    auto loose = make<Humanoid>();
    EXPECT_EQ(V3D::CoordinateFrame(), loose->getLocation()) << "no head, the identity frame";
}

// Moves the camera through four distances and steps once after each, since the fade is worked out
// during the step. The handle lies inside the character's model but below a tool, which is what
// exempts it.
TEST(HumanoidCamera, CloseCamerasFadeTheCharacterButNotItsTools) {
    CharacterScene s;
    auto tool = make<TestTool>();
    tool->setParent(s.character.get());
    auto handle = brick("Handle", V3D::Vector3(1, 1, 1), V3D::Vector3(3, 3, 0), tool.get());
    auto camera = customCamera(s);
    s.step();
    // The rows fit (distance - 2) / 4 held between 0 and 1: at 4 studs that is 2 / 4 = 0.5, at 6
    // it reaches 1, and 20 stays there.
    const struct { float distance, factor; } cases[] = {{2, 0}, {4, 0.5f}, {6, 1}, {20, 1}};
    for (const auto& c : cases) {
        cameraBeside(*camera, s.head->getPosition(), c.distance);
        s.step();
        EXPECT_EQ(c.factor, s.head->getFadeFactor()) << c.distance;
        EXPECT_EQ(c.factor, s.torso->getFadeFactor()) << c.distance;
        EXPECT_EQ(1.0f, handle->getFadeFactor()) << c.distance << ": tools stay visible";
        // Of the four distances just the first, 2, is below the 2.75 limit, so first person is
        // expected there and not at 4, 6 or 20.
        EXPECT_EQ(c.distance < 2.75f, camera->isFirstPerson()) << c.distance;
    }
}

TEST(HumanoidCamera, FirstPersonTurnsTheCharacterTowardTheView) {
    CharacterScene s;
    auto camera = customCamera(s);
    s.step();
    // The torso looks along -Z; the camera two studs off +X looks along -X:
    // a quarter turn to the left.
    cameraBeside(*camera, s.head->getPosition(), 2);
    s.step();
    ASSERT_TRUE(camera->isFirstPerson());
    // The angle from -Z to -X is pi / 2, positive because it turns counter-clockwise seen from
    // above. It is requested as a rotational velocity.
    EXPECT_NEAR(1.5707964f, s.humanoid->getWalkRotationalVelocity(), 1e-3f);
    // Back in third person the request is dropped.
    cameraBeside(*camera, s.head->getPosition(), 12);
    s.step();
    // An exact zero matters: a leftover request would keep the character turning after the view
    // has moved away.
    EXPECT_EQ(0.0f, s.humanoid->getWalkRotationalVelocity());
}

TEST(HumanoidCamera, TheCameraFollowsAWalkingCharacterFromBehind) {
    CharacterScene s;
    auto camera = customCamera(s);
    // The camera starts to the side, 12 studs along +X, while the walk goes along -Z, so it has to
    // move to keep its distance.
    cameraBeside(*camera, s.head->getPosition(), 12);
    s.step();
    s.humanoid->setWalkDirection(V3D::Vector3(0, 0, -1));
    s.step(30);
    const V3D::Vector3 head = s.head->getPosition();
    // Reads the frame the camera is heading for and not the one it has reached, which keeps any
    // smoothing out of the measurement.
    const V3D::Vector3 goal = camera->getGoalFrame().translation;
    // Height is left out of the distance, since the camera may sit above or below the head. The
    // range allowed is 11.4 to 12.6.
    EXPECT_NEAR(12.0f, std::sqrt((goal.x - head.x) * (goal.x - head.x) + (goal.z - head.z) * (goal.z - head.z)), 0.6f)
        << "the horizontal distance stays";
    // Guards the check above, which would also pass if neither the character nor the camera had
    // moved.
    EXPECT_LT(head.z, -12.0f) << "the character walked";
}

// The local character's humanoid becomes the camera's subject when its model enters the workspace.
// A second character that enters later must leave the subject alone.
TEST(HumanoidCamera, TheLocalCharacterTakesOverACustomCamera) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    {
        auto players = make<StandInPlayers>();
        players->setParent(game.get());
        ASSERT_EQ(players.get(), IPlayers::find(game->getWorkspace()));
        auto camera = make<Camera>();
        camera->setParent(game->getWorkspace());
        game->getWorkspace()->setCurrentCamera(camera.get());
        camera->setCameraType(Camera::Custom);

        auto model = make<ModelInstance>();
        auto humanoid = make<Humanoid>();
        humanoid->setParent(model.get());
        // Must be set before the model is parented. The takeover happens on entering the world,
        // and by then the humanoid has to be recognisable as the local one.
        players->localCharacter = model.get();
        model->setParent(game->getWorkspace());
        EXPECT_EQ(humanoid.get(), camera->getCameraSubject());

        // Another character does not.
        auto other = make<ModelInstance>();
        auto otherHumanoid = make<Humanoid>();
        otherHumanoid->setParent(other.get());
        other->setParent(game->getWorkspace());
        EXPECT_EQ(humanoid.get(), camera->getCameraSubject());
    }
    DataModel::close(game, true);
}

// Draws the overlay into a recorder at four distances and checks the text size and the geometry of
// the health bar. The text shrinks in steps from 12 to 8, and at 120 studs nothing is written.
TEST(HumanoidCamera, NameAndHealthBarShrinkWithDistance) {
    CharacterScene s;
    auto camera = make<Camera>();
    camera->setParent(s.workspace());
    s.workspace()->setCurrentCamera(camera.get());
    // A quarter of the full 100, which fixes the width of the green part below.
    s.humanoid->setHealth(25);
    const struct {
        float distance;  // from the point 1.5 above the head
        std::size_t texts;
        float size;
    } cases[] = {{10, 1, 12}, {30, 1, 10}, {60, 1, 8}, {120, 0, 0}};
    for (const auto& c : cases) {
        // Distances are counted from this raised point, so the camera is placed relative to it and
        // looks straight at it.
        const V3D::Vector3 above = s.head->getPosition() + V3D::Vector3(0, 1.5f, 0);
        V3D::CoordinateFrame frame(above + V3D::Vector3(0, 0, c.distance));
        frame.lookAt(above, V3D::Vector3::unitY());
        camera->setCoordinateFrame(frame);
        RecordingAdorn adorn;
        s.humanoid->render2d(&adorn);
        // Fatal on a mismatch, because the lines below index the first text.
        ASSERT_EQ(c.texts, adorn.texts.size()) << c.distance;
        if (!c.texts)
            continue;
        EXPECT_EQ("Character", adorn.texts[0]);
        EXPECT_EQ(c.size, adorn.textSize) << c.distance;
        ASSERT_EQ(2u, adorn.rects.size());
        // 4h wide and h/2 (integer division) high; a quarter filled.
        EXPECT_FLOAT_EQ(4 * c.size, adorn.rects[1].x1 - adorn.rects[0].x0) << c.distance;
        EXPECT_FLOAT_EQ(static_cast<float>(static_cast<int>(c.size) / 2), adorn.rects[0].y1 - adorn.rects[0].y0);
        EXPECT_FLOAT_EQ(c.size, adorn.rects[0].x1 - adorn.rects[0].x0) << "the green part";
        EXPECT_FLOAT_EQ(400.0f, adorn.rects[0].x0 + 2 * c.size) << "centred on the projected point";
    }
    // Nothing over a hidden head.
    s.head->setTransparency(1);
    RecordingAdorn hidden;
    s.humanoid->render2d(&hidden);
    EXPECT_TRUE(hidden.texts.empty());
}

// Goes through the conditions for the marker one at a time: the humanoid must belong to the local
// character, its head must be visible, and it must be walking to a target. Each call draws into a
// new recorder, so earlier cylinders cannot be counted again.
TEST(HumanoidCamera, TheLocalCharacterWalkingToATargetMarksItWithAGreenPost) {
    CharacterScene s;
    auto players = make<StandInPlayers>();
    players->setParent(s.dataModel.get());
    auto marker = brick("Marker", V3D::Vector3(2, 1, 2), V3D::Vector3(20, 0.5f, 8), s.workspace());
    // The marker's top is at y = 0.5 + 0.5 = 1, so the target lies on that face, one stud from its
    // centre along X.
    s.humanoid->moveTo(V3D::Vector3(21, 1, 8), marker.get());
    ASSERT_EQ(Humanoid::WalkToTarget, s.humanoid->getWalkMode());

    RecordingAdorn other;
    // No local character has been named yet, so nothing is drawn and the body parts' render
    // importance stays at 0.
    s.humanoid->render3dAdorn(&other);
    EXPECT_TRUE(other.cylinders.empty()) << "only the local character's target is shown";
    EXPECT_EQ(0.0f, s.torso->getRenderImportance());

    players->localCharacter = s.character.get();
    RecordingAdorn adorn;
    // Besides drawing the post, this call raises the render importance of the body parts, which is
    // checked further down.
    s.humanoid->render3dAdorn(&adorn);
    ASSERT_EQ(1u, adorn.cylinders.size());
    const RecordingAdorn::Cylinder& post = adorn.cylinders[0];
    EXPECT_EQ(0.2f, post.radius);
    EXPECT_EQ(1.0f, post.length);
    EXPECT_EQ(V3D::Color4(0, 1, 0, 1), post.color);
    // The post stands at the target in world space, although the walk target is kept relative to
    // the marker.
    EXPECT_LT((post.frame.translation - V3D::Vector3(21, 1, 8)).length(), 1e-5f);
    // A cylinder's length runs along its own X axis, so column 0 has to point up for the post to
    // stand.
    EXPECT_LT((post.frame.rotation.getColumn(0) - V3D::Vector3(0, 1, 0)).length(), 1e-6f) << "upright";
    EXPECT_EQ(1.0f, s.torso->getRenderImportance());
    EXPECT_EQ(1.0f, s.head->getRenderImportance());

    // In first person the head is hidden and so is the post.
    s.head->setFadeFactor(0.0f);
    RecordingAdorn firstPerson;
    s.humanoid->render3dAdorn(&firstPerson);
    EXPECT_TRUE(firstPerson.cylinders.empty());

    // Walking by direction shows nothing.
    s.head->setFadeFactor(1.0f);
    // Setting a direction gives up the walk to the target.
    s.humanoid->setWalkDirection(V3D::Vector3(1, 0, 0));
    RecordingAdorn walking;
    s.humanoid->render3dAdorn(&walking);
    EXPECT_TRUE(walking.cylinders.empty());
}

TEST(HumanoidCamera, LineOfSightIgnoresTheSelectedPartsWithTheCharacter) {
    CharacterScene s;
    auto selection = make<TestSelection>();
    selection->setParent(s.dataModel.get());
    auto a = brick("A", V3D::Vector3(1, 1, 1), V3D::Vector3(10, 1, 0), s.workspace());
    // Selected but not a part, so it adds nothing: six body parts and one brick make 7.
    auto model = make<ModelInstance>();
    selection->addToSelection(model.get());
    selection->addToSelection(a.get());

    std::vector<Primitive*> ignored;
    s.humanoid->getCameraIgnorePrimitives(ignored);
    EXPECT_EQ(7u, ignored.size()) << "six body parts and the selected part";
    EXPECT_NE(ignored.end(), std::find(ignored.begin(), ignored.end(), s.head->getPrimitive()));
    EXPECT_EQ(a->getPrimitive(), ignored.back());

    selection->clearSelection();
    // Emptied so that the count below covers just the second call.
    ignored.clear();
    s.humanoid->getCameraIgnorePrimitives(ignored);
    EXPECT_EQ(6u, ignored.size());
}

}  // namespace
