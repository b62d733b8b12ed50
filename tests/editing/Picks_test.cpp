/*
 * Checks which part a mouse pick may land on and which instance that pick stands for. The first
 * test sends a whole mouse event through getUnlockedPart, while the filter tests skip the ray and
 * hand a part's primitive straight to filterResult, so they pin the verdict itself. An ignored
 * part and a stopping part are different outcomes: the first is looked past, the second ends the
 * search with nothing behind it found. The scenes are local to their tests, which change lock,
 * fade and collision on live parts between checks.
 */
#include "editing/Picks.h"

#include "characters/humanoid/Humanoid.h"
#include "characters/mouse/PartByLocalCharacter.h"
#include "editing/tools/ArrowTool.h"
#include "editing/tools/ToolScene.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/camera/FilterCharacterOcclusion.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

using V3D::Vector3;

TEST(Picks, ALockedPartBlocksTheUnlockedPickBehindItInAnyCell) {
    // Cells are 8 studs wide: the first pair shares a cell, the second lies
    // 40 studs apart.
    const float behindAt[] = {-1.5f, -38.0f};
    for (float z : behindAt) {
        // The camera looks along -z at the two parts.
        test::ToolScene scene(Vector3(0, 2, 60), Vector3(0, 2, 0));
        auto front = scene.part("Front", Vector3(4, 4, 1), Vector3(0, 2, 2));
        auto behind = scene.part("Behind", Vector3(4, 4, 1), Vector3(0, 2, z));
        front->setLocked(true);
        ArrowTool arrow(scene.workspace());
        V3D::Vector3 hit;
        // The ray through Front's centre runs on into Behind, which is unlocked. Null therefore
        // shows that the lock ends the pick instead of letting it through.
        EXPECT_EQ(getUnlockedPart(arrow, scene.at(UserInputEvent::MOUSE_MOVE, Vector3(0, 2, 2)), hit), nullptr)
            << "behind at z " << z;
        front->setLocked(false);
        EXPECT_EQ(getUnlockedPart(arrow, scene.at(UserInputEvent::MOUSE_MOVE, Vector3(0, 2, 2)), hit), front.get());
        // The hit lies on the face towards the camera, 2 + 1/2 = 2.5, not at the centre that was
        // aimed at.
        EXPECT_NEAR(hit.z, 2.5f, 1e-3f);
    }
}

TEST(Picks, TheOcclusionFilterPassesNearlyClearAndNonCollidingParts) {
    test::ToolScene scene;
    auto part = scene.part("P", Vector3(2, 2, 2), Vector3(0, 1, 0));
    const FilterCharacterOcclusion filter;
    struct Case {
        float transparency;
        bool canCollide;
        HitTestFilter::Result expected;
    };
    // The limit is strict: 0.95 still counts as solid and 0.96 does not. A part that cannot
    // collide is ignored even when fully opaque.
    const Case cases[] = {
        {0.96f, true, HitTestFilter::IGNORE_TEST},
        {0.95f, true, HitTestFilter::INCLUDE_TEST},
        {0.0f, true, HitTestFilter::INCLUDE_TEST},
        {0.0f, false, HitTestFilter::IGNORE_TEST},
    };
    for (const Case& c : cases) {
        // One part serves all the cases, so both properties are set each time and nothing carries
        // over from the case before.
        part->setTransparency(c.transparency);
        part->setCanCollide(c.canCollide);
        EXPECT_EQ(filter.filterResult(part->getPrimitive()), c.expected) << c.transparency << " " << c.canCollide;
    }
}

TEST(Picks, WithoutALocalPlayerEveryPartIsAccepted) {
    test::ToolScene scene;
    auto free = scene.part("Free", Vector3(2, 2, 2), Vector3(0, 1, 0));
    auto locked = scene.part("Locked", Vector3(2, 2, 2), Vector3(4, 1, 0));
    locked->setLocked(true);
    const PartByLocalCharacter any(scene.workspace());
    const UnlockedPartByLocalCharacter unlocked(scene.workspace());
    EXPECT_EQ(any.filterResult(free->getPrimitive()), HitTestFilter::INCLUDE_TEST);
    EXPECT_EQ(any.filterResult(locked->getPrimitive()), HitTestFilter::INCLUDE_TEST);
    EXPECT_EQ(unlocked.filterResult(free->getPrimitive()), HitTestFilter::INCLUDE_TEST);
    // Having no player lifts only the character rule; the lock still stops this filter, though not
    // the plain one above.
    EXPECT_EQ(unlocked.filterResult(locked->getPrimitive()), HitTestFilter::STOP_TEST);
}

TEST(Picks, TheOwnCharacterStopsThePickUntilItsHeadFades) {
    test::ToolScene scene;
    auto character = scene.model("Character");
    auto head = scene.part("Head", Vector3(2, 1, 1), Vector3(0, 4.5f, 0), character.get());
    auto torso = scene.part("Torso", Vector3(2, 2, 1), Vector3(0, 3, 0), character.get());
    auto humanoid = Creatable<Instance>::createInstance<Humanoid>();
    humanoid->setParent(character.get());
    auto* players = scene.dataModel->ServiceProvider::create<Network::Players>();
    auto player = std::dynamic_pointer_cast<Network::Player>(players->createLocalPlayer(1));
    // The cast gives an empty pointer on a type mismatch, and the next line would dereference it.
    ASSERT_TRUE(player);
    player->setCharacter(character.get());
    auto other = scene.part("Other", Vector3(2, 2, 2), Vector3(8, 1, 0));

    const PartByLocalCharacter opaque(scene.workspace());
    EXPECT_EQ(opaque.filterResult(torso->getPrimitive()), HitTestFilter::STOP_TEST);
    EXPECT_EQ(opaque.filterResult(other->getPrimitive()), HitTestFilter::INCLUDE_TEST);
    head->setFadeFactor(0.5f);
    // A new filter is built after the fade, so the test does not rely on an existing filter
    // noticing it.
    const UnlockedPartByLocalCharacter faded(scene.workspace());
    EXPECT_TRUE(faded.headIsFaded());
    // The torso was never faded: the head's fade decides for the whole character.
    EXPECT_EQ(faded.filterResult(torso->getPrimitive()), HitTestFilter::IGNORE_TEST);
    other->setLocked(true);
    EXPECT_EQ(faded.filterResult(other->getPrimitive()), HitTestFilter::STOP_TEST);
}

TEST(Picks, TopSelectableIsTheOutermostModelBelowTheWorkspace) {
    test::ToolScene scene;
    auto outer = scene.model("Outer");
    auto inner = scene.model("Inner", outer.get());
    auto part = scene.part("P", Vector3(2, 2, 2), Vector3(0, 1, 0), inner.get());
    auto loose = scene.part("Loose", Vector3(2, 2, 2), Vector3(5, 1, 0));
    // P sits two models deep, so the climb must pass Inner and end at Outer. A part in no model is
    // its own answer.
    EXPECT_EQ(topSelectable(part.get()), outer.get());
    EXPECT_EQ(topSelectable(loose.get()), loose.get());
}

}  // namespace
}  // namespace VNT
