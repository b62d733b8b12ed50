// The humanoid's own rules: health and death, body parts and joints, walk
// requests and the target point, then a character on the real kernel that
// walks, jumps and dies.
#include "characters/humanoid/Humanoid.h"

#include "characters/CharacterScene.h"
#include "characters/humanoid/HumanoidSignals.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/SignalDescriptor.h"
#include "physics/Primitive.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/joints/Motor.h"
#include "world/joints/Snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>

using namespace VNT;
using namespace VNT::test;

namespace {

const char sTestForceField[] = "ForceField";
// Stands in for the force field of the gameplay objects: only its class
// name matters here.
class TestForceField : public DescribedNonCreatable<TestForceField, Instance, sTestForceField> {};

// Counts the firings of one signal of one humanoid.
template <class... Args>
struct Heard {
    // The handler keeps a pointer to this object, so a Heard must stay where it was made and must
    // not be copied. The argument types have to match those of the signal, while their values are
    // ignored.
    Heard(Humanoid* h, const Reflection::TSignalDesc<Args...>& signal) {
        connection = signal.connect(h, [this](Args... args) { ++count; });
    }
    // Without this, a later firing would call a handler whose object is gone. Declared after its
    // humanoid, a Heard is destroyed before it.
    ~Heard() { connection.disconnect(); }
    int count = 0;
    Reflection::Connection connection;
};

// A model is a character while a humanoid is its child: the lookup follows
// the humanoid into a model, from one model to another and out, and a
// model's other children never count.
TEST(Humanoid, AModelIsACharacterWhileAHumanoidIsItsChild) {
    auto first = make<ModelInstance>();
    auto second = make<ModelInstance>();
    // Three parts come first, so the humanoid is not the model's first child and the lookup has to
    // get past them.
    for (int i = 0; i < 3; ++i)
        make<PartInstance>()->setParent(first.get());
    auto h = make<Humanoid>();
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(first.get()), nullptr);
    h->setParent(first.get());
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(first.get()), h.get());
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(second.get()), nullptr);
    h->setParent(second.get());
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(first.get()), nullptr);
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(second.get()), h.get());
    auto other = make<Humanoid>();
    // Two humanoids now share the second model. When the first one leaves, the lookup must move on
    // to the one that remains instead of reporting none.
    other->setParent(second.get());
    h->setParent(nullptr);
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(second.get()), other.get());
    other->setParent(nullptr);
    EXPECT_EQ(CharacterLookup::humanoidOfCharacter(second.get()), nullptr);
}

// The typed descriptors native code uses are the ones scripts reach by name.
TEST(Humanoid, TypedSignalsAreTheReflectedOnes) {
    const auto& signals = Humanoid::classDescriptor().signals;
    // Pairs each typed accessor with its reflected name.
    const std::pair<const Reflection::SignalDescriptor*, const char*> cases[] = {
        {&HumanoidSignals::died(), "Died"},
        {&HumanoidSignals::running(), "Running"},
        {&HumanoidSignals::climbing(), "Climbing"},
        {&HumanoidSignals::jumping(), "Jumping"},
        {&HumanoidSignals::freeFalling(), "FreeFalling"},
        {&HumanoidSignals::gettingUp(), "GettingUp"},
        {&HumanoidSignals::strafing(), "Strafing"},
        {&HumanoidSignals::fallingDown(), "FallingDown"},
        {&HumanoidSignals::seated(), "Seated"}};
    for (const auto& [typed, name] : cases) {
        auto it = signals.findDescriptor(name);
        ASSERT_NE(it, signals.end()) << name;
        // Compares addresses and not contents. Two equal but separate descriptors would let native
        // listeners and scripts miss each other's events.
        EXPECT_EQ(*it, typed) << name;
    }
}

TEST(Humanoid, StartsHealthyAndStill) {
    auto h = make<Humanoid>();
    EXPECT_EQ("Humanoid", h->getName());
    EXPECT_EQ(100.0f, h->getHealth());
    EXPECT_EQ(100.0f, h->getMaxHealth());
    // The stored direction is read here, the plain value as last set, not one computed for the
    // current step.
    EXPECT_EQ(V3D::Vector3::zero(), h->getStoredWalkDirection());
    EXPECT_FALSE(h->getJump());
    EXPECT_FALSE(h->getSit());
    EXPECT_FALSE(h->getStrafe());
    EXPECT_EQ(Humanoid::WalkByDirection, h->getWalkMode());
    EXPECT_EQ(nullptr, h->getState());
    // Creating by class name must yield a real Humanoid, since that is how a file's instances come
    // about.
    auto made = Creatable<Instance>::create(&Name::lookup("Humanoid"));
    EXPECT_TRUE(dynamic_cast<Humanoid*>(made.get()));
}

// One humanoid goes through all rows in order, so each row starts from the health the previous one
// left. The last column is the running total of firings.
TEST(Humanoid, HealthIsClampedAndDiedFiresOnce) {
    auto h = make<Humanoid>();
    Heard<> died(h.get(), HumanoidSignals::died());
    const struct {
        float set, expected;
        // 150 is cut to the maximum of 100, and -5 becomes 0 and fires Died. Raising health to 50
        // and lowering it to 0 again leaves the total at 1.
        int died;
    } cases[] = {{150, 100, 0}, {-5, 0, 1}, {50, 50, 1}, {0, 0, 1}};
    for (const auto& c : cases) {
        h->setHealth(c.set);
        EXPECT_EQ(c.expected, h->getHealth()) << c.set;
        EXPECT_EQ(c.died, died.count) << c.set;
    }
    h->setMaxHealth(20);
    h->setHealth(10);
    // MaxHealth is applied when Health is written and not the other way round, so Health may stand
    // above a maximum that was lowered later.
    h->setMaxHealth(5);
    EXPECT_EQ(10.0f, h->getHealth()) << "lowering MaxHealth leaves Health";
}

TEST(Humanoid, WalkDirectionIsStoredHorizontalAndUnit) {
    auto h = make<Humanoid>();
    const struct {
        V3D::Vector3 in, stored;
    } cases[] = {
        {{3, 5, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{-2, 0, 0}, {-1, 0, 0}},
        // No horizontal part: no direction, never a NaN.
        {{0, 7, 0}, {0, 0, 0}},
        {{0, -1, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        h->setWalkDirection(c.in);
        const V3D::Vector3 s = h->getStoredWalkDirection();
        EXPECT_NEAR(c.stored.x, s.x, 1e-6f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_EQ(c.stored.y, s.y);
        EXPECT_NEAR(c.stored.z, s.z, 1e-6f);
        // The direction computed from the stored one has to stay finite too, above all for the
        // rows that store zero.
        EXPECT_TRUE(h->computeWalkDirection(false).isFinite());
    }
}

// A target is a part plus a point relative to it, and the two arrive as separate writes in either
// order. The walk and its timeout of 240 start once both are there. A second write of the same
// half opens a new pair and waits for the other half.
TEST(Humanoid, WalkToTargetNeedsBothHalves) {
    auto part = make<PartInstance>();
    const struct {
        const char* name;
        // In "PTT" the first two writes start a walk. The third is taken as the point of a new
        // target, so the mode goes back to AwaitPart and the timeout to 0.
        const char* writes;  // P = part, T = point
        Humanoid::WalkMode mode;
        int timeout;
    } cases[] = {
        {"part then point", "PT", Humanoid::WalkToTarget, 240}, {"point then part", "TP", Humanoid::WalkToTarget, 240},
        {"point twice", "TT", Humanoid::AwaitPart, 0},          {"part twice", "PP", Humanoid::AwaitPoint, 0},
        {"point while walking", "PTT", Humanoid::AwaitPart, 0},
    };
    for (const auto& c : cases) {
        // A new humanoid for each row, because the mode depends on everything written before.
        auto h = make<Humanoid>();
        for (const char* w = c.writes; *w; ++w)
            *w == 'P' ? h->setWalkToPart(part.get()) : h->setWalkToPoint(V3D::Vector3(1, 2, 3));
        EXPECT_EQ(c.mode, h->getWalkMode()) << c.name;
        EXPECT_EQ(c.timeout, h->getWalkToTimeout()) << c.name;
    }
    auto h = make<Humanoid>();
    EXPECT_THROW(
        {
            try {
                h->moveTo(V3D::Vector3(1, 2, 3), nullptr);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ("Argument error: A Part is required", e.what());
                throw;
            }
        },
        std::runtime_error);
    part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(10, 0, 0)));
    h->moveTo(V3D::Vector3(12, 1, 0), part.get());
    EXPECT_EQ(Humanoid::WalkToTarget, h->getWalkMode());
    // moveTo takes a point in the world and stores it relative to the part: (12, 1, 0) minus the
    // part's (10, 0, 0) gives (2, 1, 0).
    EXPECT_EQ(V3D::Vector3(2, 1, 0), h->getWalkToPoint());
    EXPECT_EQ(part.get(), h->getWalkToPart());
}

TEST(Humanoid, ASmallMoveOfADistantTargetIsDropped) {
    CharacterScene s;
    s.humanoid->setTargetPoint(V3D::Vector3(100, 3, 0));
    // A change of 0.01 at about 100 studs is too small to count, so the old point stays in place.
    // The change of 2 studs further down is stored.
    s.humanoid->setTargetPoint(V3D::Vector3(100.01f, 3, 0));
    EXPECT_EQ(V3D::Vector3(100, 3, 0), s.humanoid->getTargetPoint());
    s.humanoid->setTargetPoint(V3D::Vector3(102, 3, 0));
    EXPECT_EQ(V3D::Vector3(102, 3, 0), s.humanoid->getTargetPoint());
}

// Compares each joint's two ends with fixed offsets: c0 in the torso's space and c1 in the limb's.
// When both frames have the same rotation, the limb's centre lies at c0 - c1 from the torso's. For
// the right arm that is (1, 0.5, 0) - (-0.5, 0.5, 0) = (1.5, 0, 0), and for the head (0, 1.5, 0).
TEST(Humanoid, BuildsFourMotorsAndTheNeckBelowTheTorso) {
    CharacterScene s;
    const struct {
        const char* name;
        const char* limb;
        V3D::Vector3 c0, c1;
    } joints[] = {
        {"Right Shoulder", "Right Arm", {1, 0.5f, 0}, {-0.5f, 0.5f, 0}},
        {"Left Shoulder", "Left Arm", {-1, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {"Right Hip", "Right Leg", {1, -1, 0}, {0.5f, 1, 0}},
        {"Left Hip", "Left Leg", {-1, -1, 0}, {-0.5f, 1, 0}},
        {"Neck", "Head", {0, 1, 0}, {0, -0.5f, 0}},
    };
    for (const auto& j : joints) {
        auto* joint = dynamic_cast<JointInstance*>(s.torso->findFirstChildByName(j.name));
        ASSERT_NE(nullptr, joint) << j.name;
        EXPECT_EQ(s.torso.get(), joint->getPart0()) << j.name;
        EXPECT_EQ(s.character->findFirstChildByName(j.limb), joint->getPart1()) << j.name;
        EXPECT_EQ(j.c0, joint->getC0().translation) << j.name;
        EXPECT_EQ(j.c1, joint->getC1().translation) << j.name;
        // The joint's class decides what is checked: a motor must have the expected maximum
        // velocity, and anything else must be a Snap.
        if (auto* motor = dynamic_cast<Motor*>(joint))
            EXPECT_FLOAT_EQ(0.1f, motor->getMaxVelocity()) << j.name;
        else
            EXPECT_TRUE(dynamic_cast<Snap*>(joint)) << j.name;
    }
    EXPECT_EQ(s.humanoid.get(), Humanoid::modelIsCharacter(s.character.get()));
    EXPECT_EQ(s.head.get(), Humanoid::findHead(s.character.get()));
}

TEST(Humanoid, EntersTheWorldRunning) {
    CharacterScene s;
    EXPECT_EQ("Running", s.stateName());
    EXPECT_EQ(s.workspace()->getWorld(), s.humanoid->getWorld());
    // Taking the whole model out is enough. The humanoid itself keeps its parent but must let go
    // of the world.
    s.character->setParent(nullptr);
    EXPECT_EQ(nullptr, s.humanoid->getWorld());
}

// Runs the same steps with and without a neck. Only the loss of a neck that was there may kill,
// otherwise a model built without one would die as soon as it was simulated.
TEST(Humanoid, LosingTheNeckKillsOnlyACharacterThatHadOne) {
    for (bool withNeck : {true, false}) {
        CharacterScene s(V3D::Vector3(0, 3, 0), withNeck);
        Heard<> died(s.humanoid.get(), HumanoidSignals::died());
        // One step with the neck still in place, so the humanoid has been simulated with it before
        // it goes.
        s.step();
        // The search finds nothing in the second case, and then there is nothing to remove.
        if (Instance* neck = s.torso->findFirstChildByName("Neck"))
            neck->setParent(nullptr);
        s.step(2);
        EXPECT_EQ(withNeck ? 0.0f : 100.0f, s.humanoid->getHealth()) << withNeck;
        EXPECT_EQ(withNeck ? 1 : 0, died.count) << withNeck;
    }
}

// Takes a character from damage to death and checks that health, state, signal and joints agree.
// Health drops at once, while the state is checked after a step.
TEST(Humanoid, DamageAtZeroHealthKillsOnceAndTheStateBecomesDead) {
    CharacterScene s;
    Heard<> died(s.humanoid.get(), HumanoidSignals::died());
    s.step(5);
    s.humanoid->takeDamage(60);
    EXPECT_EQ(40.0f, s.humanoid->getHealth());
    // 40 - 60 would be -20, and the clamp makes it 0.
    s.humanoid->takeDamage(60);
    EXPECT_EQ(0.0f, s.humanoid->getHealth());
    s.step();
    EXPECT_EQ("Dead", s.stateName());
    EXPECT_EQ(1, died.count);
    // Brings the health up and down again after death. A second crossing of zero must not fire
    // Died again, not even over the next three steps.
    s.humanoid->setHealth(50);
    s.humanoid->setHealth(0);
    s.step(3);
    EXPECT_EQ(1, died.count);
    EXPECT_EQ(nullptr, s.torso->findFirstChildByName("Neck")) << "the joints broke";
}

TEST(Humanoid, AForceFieldProtectsFromDamage) {
    CharacterScene s;
    auto field = make<TestForceField>();
    // The field is put on the model and not on the torso itself, so the protection has to be found
    // through the torso's parents.
    field->setParent(s.character.get());
    s.humanoid->takeDamage(10);
    EXPECT_EQ(100.0f, s.humanoid->getHealth()) << "a field on the character protects its torso";
    field->setParent(nullptr);
    s.humanoid->takeDamage(10);
    EXPECT_EQ(90.0f, s.humanoid->getHealth());
    // 90 + 50 would be 140, which the clamp cuts to 100.
    s.humanoid->takeDamage(-50);
    EXPECT_EQ(100.0f, s.humanoid->getHealth()) << "negative damage heals up to MaxHealth";
    // A humanoid without a model has no torso, and its health is left as it was.
    auto loose = make<Humanoid>();
    loose->takeDamage(10);
    EXPECT_EQ(100.0f, loose->getHealth()) << "without a torso nothing happens";
}

}  // namespace
