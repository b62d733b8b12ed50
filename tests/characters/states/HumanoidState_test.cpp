// The state machine: its table, the states' names and collision answers,
// and the transitions that a character on the real kernel goes through.
#include "characters/states/HumanoidState.h"

#include "characters/CharacterScene.h"
#include "characters/humanoid/HumanoidSignals.h"
#include "characters/states/MovingNoPhysicsBase.h"
#include "core/reflection/SignalDescriptor.h"
#include "physics/assembly/Clump.h"
#include "physics/assembly/SimJob.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "physics/stages/SimJobStage.h"
#include "world/model/GameSettings.h"
#include "world/services/PhysicsService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::HUMAN;
using namespace VNT::test;

namespace {

// Records "Name(true)" / "Name(false)" for the state signals that carry a
// flag.
struct Log {
    // The signal is held by reference and read only while the constructor runs, so the list passed
    // in may be a temporary.
    struct Named {
        const HumanoidSignals::StateSignal& signal;
        const char* name;
    };
    // Each slot takes its own copy of the name, because the loop variable is gone by the time a
    // signal fires. The slots also hold this, so a Log must stay at one address while it is
    // connected.
    Log(Humanoid* h, std::initializer_list<Named> signals) {
        for (const Named& s : signals) {
            const std::string n = s.name;
            connections.push_back(
                s.signal.connect(h, [this, n](bool on) { lines.push_back(n + (on ? "(true)" : "(false)")); }));
        }
    }
    // The slots write into lines through this, so they are cut before the members go. In the tests
    // a Log is declared after its scene and is therefore destroyed first, while the humanoid still
    // exists.
    ~Log() {
        for (auto& c : connections)
            c.disconnect();
    }
    std::vector<std::string> lines;
    std::vector<Reflection::Connection> connections;
};

// The table is asked directly through the static transition function, with no scene and no
// stepping. NoTransition as a target means that the event leaves the state as it is.
TEST(HumanoidState, TableOfTransitions) {
    const struct {
        int state, event, target;
    } rows[] = {
        {Running, EventDied, Dead},
        {Running, EventJump, Jumping},
        {Running, EventTilted, FallingDown},
        {Running, EventNoFloor, Freefall},
        {Running, EventTimerExpired, RunningNoPhysics},
        {Running, EventStrafe, NoTransition},
        {RunningNoPhysics, EventStrafe, StrafingNoPhysics},
        {RunningNoPhysics, EventTouching, Running},
        {RunningNoPhysics, EventHasBodyMover, Running},
        {StrafingNoPhysics, EventNotStrafe, Running},
        {FallingDown, EventSit, Seated},
        {FallingDown, EventTimerExpired, GettingUp},
        {GettingUp, EventUpright, Running},
        {Jumping, EventNoFloor, Freefall},
        {Jumping, EventJumpDone, Freefall},
        {Jumping, EventTimerExpired, Freefall},
        {Freefall, EventJump, NoTransition},
        {Freefall, EventFloor, Landed},
        {Landed, EventTimerExpired, Running},
        {Climbing, EventNoFloor, Climbing},
        {Climbing, EventNotClimbable, Running},
        {Seated, EventNotSit, Running},
        {Seated, EventSit, NoTransition},
        {Dead, EventDied, NoTransition},
        {Dead, EventTimerExpired, NoTransition},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.target, HumanoidState::transition(r.state, r.event)) << r.state << " on " << r.event;
    // The states are numbered 0 to 11, so these loops cover the table in full. NoTransition also
    // passes here, as it differs from Flying.
    for (int e = 0; e < NumEvents; ++e)
        for (int s = 0; s < 12; ++s)
            EXPECT_NE(Flying, HumanoidState::transition(s, e)) << "nothing leads into Flying";
}

// States are created directly by number for one humanoid, without going through a transition. The
// last two rows, 12 and -1, lie just outside the range 0 to 11 and pin down the fallback: such a
// number gives a state that names itself and collides like Running.
TEST(HumanoidState, NamesTypesAndCollisionAnswers) {
    CharacterScene scene;
    const struct {
        int type;
        const char* name;
        bool arms, legs, torso;
    } rows[] = {
        {FallingDown, "FallingDown", true, true, true},
        {GettingUp, "GettingUp", false, false, true},
        {Jumping, "Jumping", false, false, true},
        {Freefall, "Freefall", false, false, true},
        {Flying, "Flying", true, true, true},
        {Landed, "Landed", false, false, true},
        {Running, "Running", false, false, true},
        {RunningNoPhysics, "RunningNoPhysics", false, false, false},
        {StrafingNoPhysics, "StrafingNoPhysics", false, false, false},
        {Climbing, "Climbing", false, false, true},
        {Seated, "Seated", false, false, true},
        {Dead, "Dead", true, true, true},
        {12, "Running", false, false, true},
        {-1, "Running", false, false, true},
    };
    for (const auto& r : rows) {
        auto state = HumanoidState::create(r.type, scene.humanoid.get());
        // The number goes into the message because three rows share the name Running and the name
        // alone would not tell them apart.
        EXPECT_STREQ(r.name, state->getName()) << r.type;
        EXPECT_EQ(r.arms, state->armsCollide()) << r.name;
        EXPECT_EQ(r.legs, state->legsCollide()) << r.name;
        EXPECT_EQ(r.torso, state->torsoCollides()) << r.name;
    }
}

// Ninety steps make three seconds, so one step of the scene is 1/30 s. The other step counts in
// these tests can be read with the same scale.
TEST(HumanoidState, ACharacterWalksAtItsSpeedLimitAndStaysUpright) {
    CharacterScene s;
    s.humanoid->setWalkDirection(V3D::Vector3(1, 0, 0));
    float fastest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        s.step();
        // Column 1 of the rotation is the torso's own up axis in world space. Its y is the cosine
        // of the tilt, so 0.99 allows a lean of about 8 degrees.
        const V3D::Vector3 up = s.torso->getCoordinateFrame().rotation.getColumn(1);
        ASSERT_GT(up.y, 0.99f) << "upright at step " << i << " in " << s.stateName();
        // Steps 0 to 3 are left out of the speed check to give the character time to get going.
        if (i > 3) {
            // The product is taken component by component, so the factor (1, 0, 1) drops the
            // vertical speed and leaves the speed over the ground.
            const float speed = (s.torso->getVelocity() * V3D::Vector3(1, 0, 1)).length();
            EXPECT_NEAR(16.0f, speed, 0.3f) << "step " << i << " in " << s.stateName();
            fastest = std::max(fastest, speed);
        }
    }
    EXPECT_LE(fastest, 16.3f);
    // Three seconds at 16 studs/s.
    EXPECT_NEAR(48.0f, s.torso->getPosition().x, 2.0f);
    EXPECT_NEAR(0.0f, s.torso->getPosition().z, 0.1f);
    // The torso has turned toward the walk.
    EXPECT_GT(s.torso->getCoordinateFrame().lookVector().x, 0.95f);
    // Nothing touches torso or head: the walk became kinematic, with the
    // torso 0.1 below its standing height (floor + 1 + 2 = 3).
    EXPECT_EQ("RunningNoPhysics", s.stateName());
    // The tolerance is narrow on purpose: 2.874 to 2.926 leaves out the standing height of 3, so a
    // torso that was still carried by the physical Running state would fail.
    EXPECT_NEAR(2.9f, s.torso->getPosition().y, 0.026f);
    EXPECT_TRUE(s.torso->getPrimitive()->isAnchored());
}

// The signal is watched through a start, a steady walk and a stop. A report is expected for the
// two changes and none for the steady stretch between them.
TEST(HumanoidState, RunningReportsItsSpeedWhenItChangesMuch) {
    CharacterScene s;
    std::vector<float> speeds;
    Reflection::Connection c =
        HumanoidSignals::running().connect(s.humanoid.get(), [&](float v) { speeds.push_back(v); });
    s.step(2);
    s.humanoid->setWalkDirection(V3D::Vector3(0, 0, 1));
    s.step(2);
    ASSERT_FALSE(speeds.empty());
    // The comparison is exact, so the reported value has to be 16 itself; a measured speed such as
    // 15.98 would fail.
    EXPECT_EQ(16.0f, speeds.back());
    const std::size_t walking = speeds.size();
    s.step(3);
    // Counting the reports, not comparing their values, is what catches a repeated 16.
    EXPECT_EQ(walking, speeds.size()) << "a steady speed is not reported again";
    s.humanoid->setWalkDirection(V3D::Vector3(0, 0, 0));
    s.step();
    EXPECT_EQ(0.0f, speeds.back());
    c.disconnect();
}

TEST(HumanoidState, ASlipperyFloorGivesLittleGrip) {
    const struct {
        float friction;
        float maxSpeedAfterOneStep;
        float minSpeedAfterOneStep;
    } cases[] = {{0.5f, 16.5f, 15.5f}, {0.1f, 0.5f, 0.1f}};
    // A new scene for each friction keeps speed and state from carrying over from the case before.
    for (const auto& c : cases) {
        CharacterScene s;
        s.baseplate->setFriction(c.friction);
        // The character stands for one step on the changed floor before it is told to walk; two
        // more steps then pass before the speed is read.
        s.step();
        s.humanoid->setWalkDirection(V3D::Vector3(1, 0, 0));
        s.step(2);
        // The reading counts only in the physical state, where the floor's friction matters. The
        // kinematic walk anchors the torso and would say nothing about grip.
        ASSERT_EQ("Running", s.stateName());
        const float speed = s.torso->getVelocity().x;
        EXPECT_LE(speed, c.maxSpeedAfterOneStep) << c.friction;
        // The lower bound matters most at friction 0.1, where the speed must lie between 0.1 and
        // 0.5: little grip, but not none.
        EXPECT_GE(speed, c.minSpeedAfterOneStep) << c.friction;
    }
}

TEST(HumanoidState, AJumpLiftsTheCharacterAndFrictionIsClearedWhileFalling) {
    CharacterScene s;
    // Torso and head get different values so that a restore which mixed them up, or gave both the
    // same friction, would show at the end.
    s.torso->setFriction(0.7f);
    s.head->setFriction(0.4f);
    Log log(s.humanoid.get(),
            {{HumanoidSignals::jumping(), "Jumping"}, {HumanoidSignals::freeFalling(), "FreeFalling"}});
    // The character settles for three steps first, because the standing height taken next is the
    // base for the measured rise.
    s.step(3);
    const float standing = s.torso->getPosition().y;
    s.humanoid->setJump(true);
    s.step();
    EXPECT_EQ("Jumping", s.stateName());
    EXPECT_FALSE(s.humanoid->getJump()) << "the transition consumed the request";

    float highest = standing;
    bool sawFreefall = false;
    // The loop runs until the first step on which the character has left Freefall again, or for 60
    // steps at most. Jumping does not end it, since sawFreefall is still false then. It therefore
    // stops right at the landing, which is what lets the state be checked for Landed below.
    for (int i = 0; i < 60 && !(sawFreefall && s.stateName() != "Freefall"); ++i) {
        s.step();
        // Heights are sampled once per step, so the true peak can fall between two samples. At
        // worst it is 1/60 s away, which costs 196.2 / 2 / 3600 = 0.027 studs, well inside the
        // tolerance of 0.1.
        highest = std::max(highest, s.torso->getPosition().y);
        if (s.stateName() == "Freefall") {
            sawFreefall = true;
            EXPECT_EQ(0.0f, s.torso->getFriction());
            EXPECT_EQ(0.0f, s.head->getFriction());
        }
    }
    EXPECT_TRUE(sawFreefall);
    // The push is (50 - v) x 5000 x mass in each substep of 1/4560 s until
    // the character rises at 50 studs/s: from rest, one substep reaches
    // 50 x 5000 / 4560 = 54.82 studs/s, and rising from there under
    // 196.2 studs/s^2 lifts it 54.82^2 / 392.4 = 7.66 studs (not the 6.37
    // of a rise from exactly 50 studs/s).
    EXPECT_NEAR(highest - standing, 7.65f, 0.1f);
    EXPECT_EQ("Landed", s.stateName());
    EXPECT_EQ(0.7f, s.torso->getFriction()) << "back after landing";
    EXPECT_EQ(0.4f, s.head->getFriction());
    const std::vector<std::string> expected = {"Jumping(true)", "Jumping(false)", "FreeFalling(true)",
                                               "FreeFalling(false)"};
    // The whole list is compared, so the order counts as well: Jumping reports its end before
    // FreeFalling reports its start, and neither reports twice.
    EXPECT_EQ(expected, log.lines);
    EXPECT_TRUE(s.stepUntil("Running", 30));
}

TEST(HumanoidState, AFallenCharacterLiesThreeSecondsThenGetsUp) {
    // A quarter turn about z takes the up axis (0, 1, 0) to (-1, 0, 0), so the character starts
    // lying flat with an up.y of about 0.
    const V3D::Matrix3 onItsSide = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 1.5707964f);
    CharacterScene s(V3D::Vector3(0, 1.2f, 0), true, onItsSide);
    Log log(s.humanoid.get(),
            {{HumanoidSignals::fallingDown(), "FallingDown"}, {HumanoidSignals::gettingUp(), "GettingUp"}});
    s.step();
    EXPECT_EQ("FallingDown", s.stateName());
    // Sit would win over the timer; without it the timer of 3 s runs out.
    EXPECT_FALSE(s.stepUntil("GettingUp", 85));
    EXPECT_TRUE(s.stepUntil("GettingUp", 10));
    EXPECT_TRUE(s.stepUntil("Running", 120)) << "the strong balance rights it";
    // Running may begin before the torso is quite straight, so the limit is looser than for
    // walking: 0.9 allows a tilt of about 26 degrees.
    EXPECT_GT(s.torso->getCoordinateFrame().rotation.getColumn(1).y, 0.9f);
    const std::vector<std::string> expected = {"FallingDown(true)", "FallingDown(false)", "GettingUp(true)",
                                               "GettingUp(false)"};
    EXPECT_EQ(expected, log.lines);
}

TEST(HumanoidState, SitWinsOverTheTimerWhileFallenDown) {
    const V3D::Matrix3 onItsSide = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 1.5707964f);
    CharacterScene s(V3D::Vector3(0, 1.2f, 0), true, onItsSide);
    s.step();
    ASSERT_EQ("FallingDown", s.stateName());
    // Sit is requested one step into the fall, with most of the three seconds still to run, so the
    // Seated state that follows cannot come from the timer.
    s.humanoid->setSit(true);
    s.step();
    EXPECT_EQ("Seated", s.stateName());
    EXPECT_TRUE(s.torso->getPrimitive()->getBody()->getCanThrottle()) << "a seated body may be throttled";
    s.humanoid->setSit(false);
    s.step();
    // Standing up leads to Running, not back to FallingDown, and the permission to throttle the
    // body is withdrawn with the seat.
    EXPECT_EQ("Running", s.stateName());
    EXPECT_FALSE(s.torso->getPrimitive()->getBody()->getCanThrottle());
}

// The hold on the torso is followed through three ways: the kinematic walk itself, a strafe that
// ends in Running, and a torso that is taken out of the character.
TEST(HumanoidState, TheKinematicWalkHoldsTheTorsoOnlyWhileItLasts) {
    CharacterScene s;
    ASSERT_TRUE(s.stepUntil("RunningNoPhysics", 30));
    EXPECT_TRUE(s.torso->getPrimitive()->getCharacterAnchor());
    EXPECT_FALSE(s.torso->getAnchored()) << "the part's own Anchored stays clear";

    // Strafing: its own state with its signal on entry and exit.
    Log log(s.humanoid.get(), {{HumanoidSignals::strafing(), "Strafing"}});
    // The strafe lasts a single step. Entering the state clears the flag, so the next step sees
    // EventNotStrafe, which the table sends to Running and not back to RunningNoPhysics.
    s.humanoid->setStrafe(true);
    s.step();
    EXPECT_EQ("StrafingNoPhysics", s.stateName());
    EXPECT_FALSE(s.humanoid->getStrafe()) << "the transition consumed the request";
    s.step();
    EXPECT_EQ("Running", s.stateName()) << "Strafe is false again";
    EXPECT_FALSE(s.torso->getPrimitive()->getCharacterAnchor());
    const std::vector<std::string> expected = {"Strafing(true)", "Strafing(false)"};
    EXPECT_EQ(expected, log.lines);

    // Renaming the torso releases it at once.
    ASSERT_TRUE(s.stepUntil("RunningNoPhysics", 30));
    auto* moving = dynamic_cast<MovingNoPhysicsBase*>(s.humanoid->getState());
    ASSERT_NE(nullptr, moving);
    ASSERT_EQ(s.torso.get(), moving->getHeldTorso());
    // No step runs between these changes and the checks below, so the release has to come from the
    // change itself and not from the state's next update.
    s.torso->setName("Chest");
    s.torso->setParent(s.workspace());
    EXPECT_EQ(nullptr, moving->getHeldTorso());
    EXPECT_FALSE(s.torso->getPrimitive()->getCharacterAnchor());
}

// "Added Torso" / "Removed Torso" for each signal of the game's physics
// service.
struct AssemblyLog {
    // The word is copied into a string of its own because a structured binding cannot portably be
    // captured by a lambda. It ends in a space so that the tests can match it as a prefix of the
    // line.
    explicit AssemblyLog(PhysicsService* service) {
        const std::pair<const Reflection::TSignalDesc<std::shared_ptr<Instance>>*, const char*> signals[] = {
            {&PhysicsService::assemblyAddedSignal(), "Added "}, {&PhysicsService::assemblyRemovedSignal(), "Removed "}};
        for (const auto& [desc, name] : signals) {
            const std::string word = name;
            connections.push_back(desc->connect(service, [this, word](std::shared_ptr<Instance> part) {
                // The signal may carry an empty pointer, which is logged as nil.
                lines.push_back(word + (part ? part->getName() : "nil"));
            }));
        }
    }
    ~AssemblyLog() {
        for (auto& c : connections)
            c.disconnect();
    }
    std::vector<std::string> lines;
    std::vector<Reflection::Connection> connections;
};

// The jobs of the world's sim-job stage that simulate the clump.
std::vector<SimJob*> jobsOf(World* world, Clump* clump) {
    // Jobs are matched by the clump's address, so callers ask the torso for its clump again after
    // stepping instead of keeping an old pointer. The jobs returned still belong to the stage.
    std::vector<SimJob*> found;
    for (SimJob* job : world->getSimJobStage()->getJobs())
        if (job->getAssembly() == clump)
            found.push_back(job);
    return found;
}

TEST(HumanoidState, TheKinematicWalkIsItsAssemblysOnlyJobAndServiceEntry) {
    CharacterScene s;
    World* world = s.workspace()->getWorld();
    auto* service = ServiceProvider::create<PhysicsService>(s.dataModel.get());
    ASSERT_NE(nullptr, service);
    Primitive* torso = s.torso->getPrimitive();
    s.step();
    ASSERT_EQ("Running", s.stateName());
    ASSERT_EQ(1u, jobsOf(world, torso->getClump()).size()) << "the awake assembly's own job";

    // The log starts only after the world has made its own entry for the awake assembly. The first
    // line it can hold is therefore the removal of that entry, not its addition.
    AssemblyLog log(service);
    ASSERT_TRUE(s.stepUntil("RunningNoPhysics", 30));
    // The state object is itself a sim job, so this cast goes across from the humanoid state to
    // its SimJob side. The same address is then looked for in the stage.
    auto* job = dynamic_cast<SimJob*>(s.humanoid->getState());
    ASSERT_NE(nullptr, job);
    Clump* assembly = torso->getClump();
    // The assembly, anchored, left simulation; the state took its place in
    // the stage and the service.
    EXPECT_EQ(std::vector<SimJob*>{job}, jobsOf(world, assembly));
    EXPECT_EQ(job, SimJobStage::getSimJobOf(torso));
    EXPECT_EQ(1u, service->getSimulatedPrimitives().count(torso));
    // The count is asserted, not just expected, because the lines are indexed next. Finding the
    // word at position 0 means that the line begins with it; the part's name is left open.
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ(0u, log.lines[0].find("Removed ")) << log.lines[0];
    EXPECT_EQ(0u, log.lines[1].find("Added ")) << log.lines[1];
    s.step(5);
    EXPECT_EQ(std::vector<SimJob*>{job}, jobsOf(world, torso->getClump())) << "and kept it while walking";
    // Still two lines after five steps: the walk keeps its entry and does not remove and add it
    // again on each step.
    EXPECT_EQ(2u, log.lines.size());

    // Leaving the state: the assembly simulates again with a job of its own.
    s.humanoid->setSit(true);
    s.step();
    ASSERT_EQ("Seated", s.stateName());
    s.step();
    const std::vector<SimJob*> after = jobsOf(world, torso->getClump());
    ASSERT_EQ(1u, after.size());
    // A null cast shows that the job now in the stage is not a kinematic walking state, so the
    // assembly is simulated by a job of the world's own.
    EXPECT_EQ(nullptr, dynamic_cast<MovingNoPhysicsBase*>(after[0]));
    EXPECT_EQ(after[0], SimJobStage::getSimJobOf(torso));
    // The entry is now looked up under the clump's root primitive, whereas the kinematic state's
    // entry was under the torso.
    EXPECT_EQ(1u, service->getSimulatedPrimitives().count(torso->getClump()->getRootPrimitive()))
        << "the world's own entry";
    ASSERT_EQ(4u, log.lines.size());
    EXPECT_EQ(0u, log.lines[2].find("Removed ")) << "the state's entry goes first: " << log.lines[2];
    EXPECT_EQ(0u, log.lines[3].find("Added ")) << "then the world's comes back: " << log.lines[3];
}

TEST(HumanoidState, ATorsoLeavingTheWorldTakesTheKinematicWalkOutOfIt) {
    CharacterScene s;
    World* world = s.workspace()->getWorld();
    auto* service = ServiceProvider::create<PhysicsService>(s.dataModel.get());
    ASSERT_TRUE(s.stepUntil("RunningNoPhysics", 30));
    auto* moving = dynamic_cast<MovingNoPhysicsBase*>(s.humanoid->getState());
    ASSERT_NE(nullptr, moving);
    ASSERT_TRUE(moving->inList);

    // Moved out of the workspace within its game, the humanoid keeps its
    // state, but the state lets go of the torso, its job and its service
    // entry.
    auto shelf = make<ModelInstance>();
    // The shelf hangs from the game itself, beside the workspace, so the character leaves the
    // world but not its game.
    shelf->setParent(s.dataModel.get());
    s.character->setParent(shelf.get());
    // The same object must still be the humanoid's state; this also makes it valid to read moving
    // in the checks that follow.
    ASSERT_EQ(moving, s.humanoid->getState());
    EXPECT_EQ(nullptr, moving->getHeldTorso());
    EXPECT_FALSE(moving->inList);
    EXPECT_TRUE(world->getSimJobStage()->getJobs().empty()) << "the baseplate is anchored; nothing else moves";
    EXPECT_TRUE(service->getSimulatedPrimitives().empty());
    EXPECT_FALSE(s.torso->getPrimitive()->getCharacterAnchor());

    // Back in the world it runs again.
    s.character->setParent(s.workspace());
    // No step has run since the return, so Running is set by the move into the workspace and the
    // kinematic walk must be earned anew.
    EXPECT_EQ("Running", s.stateName());
    EXPECT_TRUE(s.stepUntil("RunningNoPhysics", 30));
}

TEST(HumanoidState, FunnyPhysicsBringsEvenTheDeadBackToTheKinematicWalk) {
    CharacterScene s;
    s.humanoid->setHealth(0);
    s.step();
    ASSERT_EQ("Dead", s.stateName());
    // The setting is shared by the whole process. The state's name is therefore copied and the
    // setting put back before the check, so that later tests run without it whether or not this
    // one passes.
    GameSettings::singleton()->funnyPhysics = true;
    s.step();
    const std::string state = s.stateName();
    GameSettings::singleton()->funnyPhysics = false;
    EXPECT_EQ("RunningNoPhysics", state);
}

TEST(HumanoidState, AWalkToATargetEndsNearItOrAfterItsTimeout) {
    CharacterScene s;
    auto marker = brick("Marker", V3D::Vector3(1, 1, 1), V3D::Vector3(20, 0.5f, 0), s.workspace());
    marker->setAnchored(true);
    s.humanoid->moveTo(V3D::Vector3(20, 0, 0), marker.get());
    ASSERT_EQ(Humanoid::WalkToTarget, s.humanoid->getWalkMode());
    int steps = 0;
    // The limit of 300 keeps a walk that does not end from hanging the test. Twenty studs at 16
    // studs/s take about 38 steps, so ending below 100 shows an arrival and not the timeout of
    // 240.
    while (s.humanoid->getWalkMode() == Humanoid::WalkToTarget && steps < 300) {
        s.step();
        ++steps;
    }
    EXPECT_LT(steps, 100);
    const V3D::Vector3 c = s.torso->getPosition();
    // The 3 added to the height compares the point three studs below the torso's centre, about
    // floor level, with the target. For a torso at 2.9 the vertical part is just 0.1.
    EXPECT_LT(V3D::Vector3(20 - c.x, 0 - c.y + 3, 0 - c.z).length(), 2.5f);

    // A target out of reach (high above) is given up after 240 steps.
    auto sky = brick("Sky", V3D::Vector3(1, 1, 1), V3D::Vector3(0, 100, 0), s.workspace());
    sky->setAnchored(true);
    s.humanoid->moveTo(V3D::Vector3(0, 100, 0), sky.get());
    // The two calls find the exact edge: after 239 steps the walk goes on, and the 240th ends it.
    s.step(239);
    EXPECT_EQ(Humanoid::WalkToTarget, s.humanoid->getWalkMode());
    s.step();
    EXPECT_EQ(Humanoid::WalkByDirection, s.humanoid->getWalkMode());
}

TEST(HumanoidState, ADroppedCharacterFallsLandsAndRunsAgain) {
    CharacterScene s(V3D::Vector3(0, 13, 0));
    s.step();
    EXPECT_EQ("Freefall", s.stateName()) << "no floor within reach of the legs";
    // Jump means nothing in the air; the next transition clears it.
    s.humanoid->setJump(true);
    s.step();
    EXPECT_EQ("Freefall", s.stateName());
    // The table gives no transition for a jump in Freefall, so nothing has consumed the request
    // yet.
    EXPECT_TRUE(s.humanoid->getJump());
    EXPECT_TRUE(s.stepUntil("Landed", 40));
    EXPECT_FALSE(s.humanoid->getJump());
    // At 30 steps a second, 0.45 s is 13.5 steps, so a limit of 20 leaves a small margin.
    EXPECT_TRUE(s.stepUntil("Running", 20)) << "after its 0.45 s";
    EXPECT_GT(s.torso->getCoordinateFrame().rotation.getColumn(1).y, 0.99f);
}

TEST(HumanoidState, ALowStepAheadIsClimbed) {
    CharacterScene s;
    // A step one stud high, its face 0.1 in front of the torso's front.
    auto step = brick("Step", V3D::Vector3(6, 1, 2), V3D::Vector3(0, 0.5f, -1.6f), s.workspace());
    step->setAnchored(true);
    s.humanoid->setWalkDirection(V3D::Vector3(0, 0, -1));
    EXPECT_TRUE(s.stepUntil("Climbing", 10));
    // A wall too high to climb is no step.
    CharacterScene w;
    // The wall stands on the floor with its near face at z = -1.6 + 1 = -0.6, just where the step
    // had its face. Only the height differs, 8 studs against 1, so the height decides the outcome.
    auto wall = brick("Wall", V3D::Vector3(6, 8, 2), V3D::Vector3(0, 4, -1.6f), w.workspace());
    wall->setAnchored(true);
    w.humanoid->setWalkDirection(V3D::Vector3(0, 0, -1));
    EXPECT_FALSE(w.stepUntil("Climbing", 10));
}

}  // namespace
