// A character as the subject of a Custom camera: the camera is pulled in
// front of a wall that hides the head and returns when the wall goes, one
// blocked ray is not enough, zooming while pulled in changes only the
// remembered distance, and first person turns the character.
#include "world/camera/ICharacterSubject.h"

#include "physics/World.h"
#include "world/camera/Camera.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

class FakeCharacter : public Instance, public ICharacterSubject {
public:
    void onCameraNear(float) override {}
    void getCameraIgnorePrimitives(std::vector<Primitive*>&) override {}
    V3D::CoordinateFrame getSubjectFrame() override { return head; }
    ContactManager* getContactManager() override { return world ? world->getContactManager() : nullptr; }
    void setFadeDistance(float distance) override { fades.push_back(distance); }
    V3D::Vector3 getWalkDirection() override { return V3D::Vector3::zero(); }
    float getTurnRate() override { return 0.0f; }
    void setFacing(float yaw, bool reset) override { facings.push_back(reset ? -1.0f : yaw); }

    V3D::CoordinateFrame head{V3D::Vector3(0, 5, 0)};
    World* world = nullptr;
    std::vector<float> fades;
    std::vector<float> facings;
};

struct Scene {
    Scene() : character(make<FakeCharacter>()), camera(make<Camera>()) {
        camera->setParent(game.workspace());
        character->world = game.workspace()->getWorld();
        camera->setCameraSubject(character.get());
        camera->setCameraType(Camera::Custom);
        camera->setFocus(character->head);
        V3D::CoordinateFrame goal(V3D::Vector3(0, 5, 20));
        goal.lookAt(V3D::Vector3(0, 5, 0), V3D::Vector3::unitY());
        camera->setCoordinateFrame(goal);
    }
    float distance() const { return (camera->getGoalFrame().translation - character->head.translation).length(); }

    OpenDataModel game;
    std::shared_ptr<FakeCharacter> character;
    std::shared_ptr<Camera> camera;
};

std::shared_ptr<PartInstance> wallAt(Workspace* ws, const V3D::Vector3& at, const V3D::Vector3& size) {
    auto wall = partAt(at, ws, size);
    wall->setAnchored(true);
    return wall;
}

TEST(ICharacterSubject, AWallPullsTheCameraInAndItReturnsWhenTheWallGoes) {
    Scene s;
    s.camera->step();
    EXPECT_NEAR(20.0f, s.distance(), 1e-3f) << "nothing in the way";
    EXPECT_FALSE(s.character->isOccluded());

    // The wall's near face is 8 studs from the head, across all three rays.
    auto wall = wallAt(s.game.workspace(), V3D::Vector3(0, 5, 8.5f), V3D::Vector3(20, 20, 1));
    s.camera->step();
    EXPECT_TRUE(s.character->isOccluded());
    EXPECT_NEAR(7.0f, s.distance(), 1e-3f) << "one stud in front of the wall";
    EXPECT_NEAR(20.0f, s.character->getSavedDistance(), 1e-3f);
    EXPECT_NEAR(7.0f, s.character->fades.back(), 1e-3f);

    // A zoom out while pulled in only changes the remembered distance.
    EXPECT_TRUE(s.camera->zoom(-1));
    EXPECT_NEAR(7.0f, s.distance(), 1e-3f);
    EXPECT_NEAR(25.0f, s.character->getSavedDistance(), 1e-2f);

    wall->setParent(nullptr);
    s.camera->step();
    EXPECT_FALSE(s.character->isOccluded());
    EXPECT_NEAR(25.0f, s.distance(), 1e-2f) << "back out to the remembered distance";
}

TEST(ICharacterSubject, OneBlockedRayLeavesTheCameraWhereItIs) {
    Scene s;
    // A thin pole that only the ray from one side of the head meets.
    auto pole = wallAt(s.game.workspace(), V3D::Vector3(1.2f, 5, 8), V3D::Vector3(0.4f, 20, 0.4f));
    auto other = wallAt(s.game.workspace(), V3D::Vector3(-1.2f, 5, 8), V3D::Vector3(0.4f, 20, 0.4f));
    other->setParent(nullptr);
    s.camera->step();
    EXPECT_FALSE(s.character->isOccluded());
    EXPECT_NEAR(20.0f, s.distance(), 1e-3f);

    // Nearly transparent walls do not hide the head either.
    auto glass = wallAt(s.game.workspace(), V3D::Vector3(0, 5, 8.5f), V3D::Vector3(20, 20, 1));
    glass->setTransparency(0.96f);
    s.camera->step();
    EXPECT_FALSE(s.character->isOccluded());
}

TEST(ICharacterSubject, WithoutAWorldTheCameraIsNeverPulledIn) {
    Scene s;
    s.character->world = nullptr;
    auto wall = wallAt(s.game.workspace(), V3D::Vector3(0, 5, 8.5f), V3D::Vector3(20, 20, 1));
    s.camera->step();
    EXPECT_FALSE(s.character->isOccluded());
    EXPECT_NEAR(20.0f, s.distance(), 1e-3f);
}

TEST(ICharacterSubject, FirstPersonTurnsTheCharacterAndFades) {
    Scene s;
    s.camera->step();
    ASSERT_FALSE(s.character->facings.empty());
    EXPECT_EQ(-1.0f, s.character->facings.back()) << "third person resets the turn";
    EXPECT_FALSE(s.camera->isFirstPerson());

    // Two studs from the head, looking along -X from +X.
    V3D::CoordinateFrame goal(V3D::Vector3(2, 5, 0));
    goal.lookAt(V3D::Vector3(0, 5, 0), V3D::Vector3::unitY());
    s.camera->setCoordinateFrame(goal);
    s.camera->step();
    EXPECT_TRUE(s.camera->isFirstPerson());
    EXPECT_NEAR(2.0f, s.character->fades.back(), 1e-3f);
    // The heading from the camera to the head, measured from +Z: x < 0
    // gives 2 pi - acos(z).
    EXPECT_NEAR(3.0f * 3.1415927f / 2.0f, s.character->facings.back(), 1e-4f);

    // The camera stays at the head when the head moves.
    s.character->head = V3D::CoordinateFrame(V3D::Vector3(0, 5, 3));
    s.camera->step();
    EXPECT_NEAR(2.0f, s.distance(), 1e-3f);
}

TEST(ICharacterSubject, ZoomNeverPasses400) {
    Scene s;
    for (int i = 0; i < 30; ++i)
        s.camera->zoom(-1);
    EXPECT_NEAR(400.0f, s.distance(), 1e-2f);
}

}  // namespace
