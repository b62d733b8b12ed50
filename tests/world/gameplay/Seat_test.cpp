/*
 * Tests a seat that welds a touching character to itself and frees it on a jump or removal.
 * Touches are fired directly on the seat, with no physics step, and the results are read from its
 * weld, the humanoid's flag and the part positions. A stand-alone humanoid class supplies the
 * reflected members a seat needs and must be registered before use. The seat takes its time from
 * the hand-moved clock, on which the pause after leaving is measured.
 */
#include "world/gameplay/Seat.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/gameplay/GameplayClock.h"
#include "world/joints/Weld.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace VNT {
namespace {

using test::GameplayClock;
using test::make;

// A named array, because a string literal cannot be a template argument.
const char sSeatHumanoid[] = "Humanoid";

// The members of a humanoid that a seat uses.
class SeatHumanoid : public DescribedCreatable<SeatHumanoid, Instance, sSeatHumanoid> {
public:
    // SetUp calls this for each test, but descriptors belong to the whole process, so they are
    // registered a single time.
    static void registerOnce() {
        static std::once_flag once;
        std::call_once(once, [] {
            using namespace Reflection;
            property<SeatHumanoid>("Sit", "Control", &SeatHumanoid::sit, PropertyFlags::Standard);
            property<SeatHumanoid>("Health", "Game", &SeatHumanoid::health, PropertyFlags::Standard);
            seated = &signal<SeatHumanoid, void(bool)>("Seated", {"active"});
            // As the characters' humanoid does, it hands its typed "Seated"
            // to the seats.
            CharacterLookup::humanoidSeatedSignal = seated;
        });
    }
    // The flag is cleared before the signal is raised, so listeners find the humanoid already off
    // the seat. The seat drops its weld in answer to this signal. Needs registerOnce first, as the
    // signal pointer is null until then.
    void jump() {
        sit = false;
        seated->raise(this, false);
    }

    bool sit = false;
    float health = 100.0f;
    static inline const Reflection::SignalDesc<SeatHumanoid, void(bool)>* seated = nullptr;
};

// Shared pointers keep the pieces alive for the checks even after the model has left the
// workspace.
struct Character {
    std::shared_ptr<ModelInstance> model;
    std::shared_ptr<SeatHumanoid> humanoid;
    std::shared_ptr<PartInstance> torso;
    std::shared_ptr<PartInstance> head;
};

class SeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeatHumanoid::registerOnce();
        Seat::setClock(&GameplayClock::read);
        seat = make<Seat>();
        seat->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0.0f, 5.0f, 0.0f)));
        seat->setParent(game.workspace());
    }
    void TearDown() override { Seat::setClock(nullptr); }

    // Builds a torso with a head welded on top. The offset of 1.5 is half the torso's height of 2
    // plus half the head's height of 1, so for a torso at y 10 the head is at 11.5 and the weld
    // already agrees with the positions. The model joins its parent last, as a complete character.
    Character character(const V3D::Vector3& at, Instance* parent) {
        Character c;
        c.model = make<ModelInstance>();
        c.torso = test::partAt(at, c.model.get(), V3D::Vector3(2.0f, 2.0f, 1.0f));
        c.torso->setName("Torso");
        c.head = test::partAt(at + V3D::Vector3(0.0f, 1.5f, 0.0f), c.model.get(), V3D::Vector3(2.0f, 1.0f, 1.0f));
        c.head->setName("Head");
        auto neck = make<Weld>();
        neck->setPart0(c.torso.get());
        neck->setPart1(c.head.get());
        neck->setC0(V3D::CoordinateFrame(V3D::Vector3(0.0f, 1.5f, 0.0f)));
        neck->setParent(c.torso.get());
        c.humanoid = make<SeatHumanoid>();
        c.humanoid->setParent(c.model.get());
        c.model->setParent(parent);
        return c;
    }
    // Looks for the weld as a child of the seat, independently of getSeatWeld, so tests can check
    // that both agree. Gives null if there is no such child, since a dynamic_cast of null is null.
    Weld* seatWeldChild() { return dynamic_cast<Weld*>(seat->findFirstChildByName("SeatWeld")); }

    test::OpenDataModel game;
    std::shared_ptr<Seat> seat;
};

TEST_F(SeatTest, TouchingCharacterIsSeatedAndWelded) {
    Character c = character(V3D::Vector3(20.0f, 10.0f, 0.0f), game.workspace());
    seat->fireTouched(c.torso.get());
    const V3D::Vector3 at = c.torso->getPosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    // The seat's centre is at y 5, so the torso's centre comes to rest 2.4 above it.
    EXPECT_NEAR(at.y, 7.4f, 1e-4f);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    Weld* weld = seatWeldChild();
    ASSERT_NE(weld, nullptr);
    EXPECT_EQ(weld, seat->getSeatWeld());
    EXPECT_EQ(weld->getPart0(), seat.get());
    EXPECT_EQ(weld->getPart1(), c.torso.get());
    EXPECT_TRUE(c.humanoid->sit);
    // The whole character moved rigidly: the head is still 1.5 above the
    // torso along the torso's own axes.
    const V3D::Vector3 headLocal = c.torso->getCoordinateFrame().pointToObjectSpace(c.head->getPosition());
    EXPECT_NEAR(headLocal.x, 0.0f, 1e-3f);
    EXPECT_NEAR(headLocal.y, 1.5f, 1e-3f);
    EXPECT_NEAR(headLocal.z, 0.0f, 1e-3f);
}

TEST_F(SeatTest, SecondCharacterIsIgnored) {
    Character first = character(V3D::Vector3(20.0f, 10.0f, 0.0f), game.workspace());
    Character second = character(V3D::Vector3(-20.0f, 10.0f, 0.0f), game.workspace());
    seat->fireTouched(first.torso.get());
    // The touch comes from the head this time, and must still neither replace the weld nor move
    // the second character.
    seat->fireTouched(second.head.get());
    EXPECT_EQ(seat->getSeatWeld()->getPart1(), first.torso.get());
    EXPECT_FALSE(second.humanoid->sit);
    EXPECT_NEAR(second.torso->getPosition().x, -20.0f, 1e-4f);
}

TEST_F(SeatTest, AfterLeavingTouchesAreIgnoredForThreeSeconds) {
    Character c = character(V3D::Vector3(20.0f, 10.0f, 0.0f), game.workspace());
    seat->fireTouched(c.torso.get());
    c.humanoid->jump();
    EXPECT_EQ(seat->getSeatWeld(), nullptr);
    EXPECT_EQ(seatWeldChild(), nullptr);
    // Exactly three seconds is still too early; the seat answers again only once more than that
    // has passed, here 3.01.
    GameplayClock::time() += 3.0;
    seat->fireTouched(c.torso.get());
    EXPECT_EQ(seat->getSeatWeld(), nullptr);
    GameplayClock::time() += 0.01;
    seat->fireTouched(c.torso.get());
    EXPECT_NE(seat->getSeatWeld(), nullptr);
}

TEST_F(SeatTest, DeadOrSeatedCharactersAreIgnored) {
    Character dead = character(V3D::Vector3(20.0f, 10.0f, 0.0f), game.workspace());
    // Each character breaks one condition only: this one has no health but is not sitting, the
    // other has full health but sits already. The single check at the end serves for both, as
    // either success would leave a weld.
    dead.humanoid->health = 0.0f;
    seat->fireTouched(dead.torso.get());
    Character sitting = character(V3D::Vector3(-20.0f, 10.0f, 0.0f), game.workspace());
    sitting.humanoid->sit = true;
    seat->fireTouched(sitting.torso.get());
    EXPECT_EQ(seat->getSeatWeld(), nullptr);
}

TEST_F(SeatTest, SeatOutsideTheWorkspaceSeatsNoOne) {
    auto elsewhere = make<ModelInstance>();
    auto lighting = game->getService("Lighting");
    // The seat is inside the data model but under another service, and the character is in the
    // workspace, so the seat's own place is what decides.
    elsewhere->setParent(lighting.get());
    auto other = make<Seat>();
    other->setParent(elsewhere.get());
    Character c = character(V3D::Vector3(20.0f, 10.0f, 0.0f), game.workspace());
    other->fireTouched(c.torso.get());
    EXPECT_EQ(other->getSeatWeld(), nullptr);
}

TEST_F(SeatTest, RemovedCharacterFreesTheSeat) {
    Character c = character(V3D::Vector3(20.0f, 10.0f, 0.0f), game.workspace());
    seat->fireTouched(c.torso.get());
    ASSERT_NE(seat->getSeatWeld(), nullptr);
    // No signal is raised here: taking the model out of the workspace has to be enough to drop the
    // weld.
    c.model->setParent(nullptr);
    EXPECT_EQ(seat->getSeatWeld(), nullptr);
    EXPECT_EQ(seatWeldChild(), nullptr);
    // Past the three-second pause, so the next touch cannot be refused for coming too early.
    GameplayClock::time() += 3.5;
    Character next = character(V3D::Vector3(-20.0f, 10.0f, 0.0f), game.workspace());
    seat->fireTouched(next.torso.get());
    ASSERT_NE(seat->getSeatWeld(), nullptr);
    EXPECT_EQ(seat->getSeatWeld()->getPart1(), next.torso.get());
}

}  // namespace
}  // namespace VNT
