// The world's results pinned, and the same on every thread count, float mode
// and parcel layout; hostile scenes bounded in each step's work; crowded cells.
#include "physics/collision/ConnectorPlans.h"
#include "physics/collision/ContactManager.h"
#include "physics/FloatMode.h"
#include "physics/collision/SpatialHash.h"
#include "physics/geometry/Geometry.h"
#include "physics/joints/Joint.h"
#include "physics/joints/JointBuilder.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Connector.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/kernel/Kernel.h"
#include "physics/kernel/KernelParcels.h"
#include "physics/kernel/SimBody.h"
#include "physics/LaneWidths.h"
#include "physics/PhysicsScene.h"
#include "physics/Primitive.h"
#include "physics/stages/CleanStage.h"
#include "physics/stages/JointStage.h"
#include "physics/stages/SleepStage.h"
#include "physics/World.h"
#include "physics/RodCrowds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace world_results_test {

using namespace VNT;
using test::crowdOfRods;
using test::enteredPrefix;
using test::latticeOfRods;
using test::ThrottleMode;

namespace {

// FNV-1a over the bit patterns of every simulated part's frame and velocity
// after every world step, and of the world's contact counts: any change of a
// simulated result, however small, changes it.
struct ResultHash {
    std::uint64_t h = 1469598103934665603ull;
    void mix(std::uint32_t bits) {
        for (int k = 0; k < 4; ++k) {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void mix(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        mix(bits);
    }
    void mixWorld(test::Scene& s) {
        for (auto& p : s.parts) {
            if (!p->getWorld() || p->isAnchored())
                continue;
            const PV& pv = p->getBody()->getPV();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    mix(pv.coordinateFrame.rotation[r][c]);
            for (int a = 0; a < 3; ++a) {
                mix(pv.coordinateFrame.translation[a]);
                mix(pv.velocity.linear[a]);
                mix(pv.velocity.angular[a]);
            }
            mix(static_cast<std::uint32_t>(s.world.isAwake(p.get())));
        }
        mix(static_cast<std::uint32_t>(s.world.getNumContacts()));
        mix(static_cast<std::uint32_t>(s.world.getMetric(2)));
        mix(static_cast<std::uint32_t>(s.world.getKernel()->getNumConnectors()));
    }
};

// The brick pile of the benchmark, small: columns of two 4 x 1.2 x 2 bricks
// with a 0.2 gap under each, pitch 5 in x and 3 in z.
void brickPile(test::Scene& s, int n) {
    s.plate();
    const int columns = (n + 1) / 2;
    const int nx = static_cast<int>(std::ceil(std::sqrt(double(columns))));
    for (int i = 0; i < n; ++i) {
        const int col = i / 2, level = i % 2;
        const V3D::Vector3 at(float(col % nx) * 5.0f, 0.7f + float(level) * 1.4f + 0.6f, float(col / nx) * 3.0f);
        Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), at);
        p->setElasticity(0.1f);
    }
}

// The brick pile on `threads` kernel threads, its bricks allowed to sleep
// or not.
void pileOnThreads(test::Scene& s, int threads, int n, bool sleep) {
    s.world.getKernel()->setThreads(threads, 1);
    brickPile(s, n);
    for (std::size_t i = 1; i < s.parts.size(); ++i)
        s.parts[i]->setCanSleep(sleep);
}

// Turned bricks dropped on each other: edge against edge and corner against face.
void tumble(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 6; ++i) {
        const V3D::Vector3 at(float(i % 2) * 1.3f, 3.0f + 2.5f * float(i), 0.4f * float(i));
        Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), at);
        const V3D::Vector3 axis = V3D::Vector3(1.0f, 1.0f, 0.3f * float(i)).direction();
        p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis, 0.35f + 0.4f * float(i)),
                                                   p->getCoordinateFrame().translation));
    }
}

// Balls on a brick, on each other and on a brick's edge.
void balls(test::Scene& s) {
    s.plate();
    s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
    s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0.3f, 4.0f, 0.1f), false, Geometry::BALL);
    s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0.8f, 7.0f, 0.0f), false, Geometry::BALL);
    s.add(V3D::Vector3(3, 3, 3), V3D::Vector3(2.1f, 5.0f, 1.0f), false, Geometry::BALL);
}

// A stack of eight bricks, each turned a little on the one below, and a
// heap: twelve bricks dropped into one spot from staggered heights, each
// turned, so that they land on each other's edges and corners.
void stack(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 8; ++i) {
        Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0.05f * float(i), 1.15f + 1.25f * float(i), 0));
        p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.1f * float(i)),
                                                   p->getCoordinateFrame().translation));
    }
}

void heap(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 12; ++i) {
        const V3D::Vector3 at(0.7f * float(i % 3) - 0.7f, 2.0f + 1.6f * float(i), 0.5f * float(i % 4) - 0.75f);
        Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), at);
        const V3D::Vector3 axis = V3D::Vector3(0.3f * float(i % 5), 1.0f, 0.2f * float(i % 3)).direction();
        p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis, 0.7f * float(i)), at));
    }
}

// A hinged wheel on an anchored base, a glued brick hanging from an anchored
// one, and two welded bricks dropped on the plate.
void joints(test::Scene& s) {
    s.plate();
    auto joinFaces = [&s](Primitive* a, Primitive* b, int face, int type) {
        for (Primitive* p : {a, b})
            for (int f = 0; f < 6; ++f)
                p->setSurfaceType(f, 0);
        a->setSurfaceType(face, type);
        Joint* j = makeJoint(a, b);
        ASSERT_TRUE(j) << type;
        s.joints.emplace_back(j);
        s.world.insertJoint(j);
    };
    Primitive* base = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 10, 0), true);
    Primitive* wheel = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(2, 10, 0.5f));
    joinFaces(base, wheel, FaceRight, 6);
    Primitive* top = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(10, 20.5f, 0), true);
    Primitive* hanging = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(10, 19.5f, 0));
    joinFaces(top, hanging, FaceBottom, 1);
    Primitive* lower = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(-10, 8.5f, 0));
    Primitive* upper = s.add(V3D::Vector3(2, 1, 2), V3D::Vector3(-9, 9.5f, 0));
    joinFaces(lower, upper, FaceTop, 2);
}

}  // namespace

// Pinned results of whole scenes: a change of the kernel, the contacts, the
// broadphase or the sleep stage that alters any simulated value fails here.
// The scenes cover every contact kind, joints with and without their own
// connectors, bodies with children, sleeping and waking, removal during the
// run and throttled steps.
TEST(World, SimulatedResultsArePinned) {
    struct Case {
        const char* name;
        std::function<void(test::Scene&)> build;
        World::EThrottle mode;
        std::uint64_t expected;
    } cases[] = {
        {"pile", [](test::Scene& s) { brickPile(s, 12); }, World::Disabled, 0x7ac41455f8357401ull},
        {"pile throttled", [](test::Scene& s) { brickPile(s, 12); }, World::Random, 0x992f8095fef4351full},
        {"awake pile",
         [](test::Scene& s) {
             brickPile(s, 12);
             for (std::size_t i = 1; i < s.parts.size(); ++i)
                 s.parts[i]->setCanSleep(false);
         },
         World::Disabled, 0x67e85e3aedcd6e0bull},
        {"stack", stack, World::Disabled, 0xf040f56f6ba93bdeull},
        {"heap", heap, World::Disabled, 0x8359462fa27cbbc2ull},
        {"tumble", tumble, World::Disabled, 0xac130527e833b8c3ull},
        {"balls", balls, World::Disabled, 0xaceb7f860bf4017aull},
        {"joints", joints, World::Disabled, 0x59ff6ee11d678e40ull},
    };
    // The kernel's helper threads take every list from the first item on:
    // the results must not depend on their number, nor on the lane width of
    // the side-by-side code.
    const std::vector<int> widths = test::laneWidths("the pinned scenes");
    for (const Case& c : cases) {
        for (int threads : {1, 2, 3, 4}) {
            for (int lanes : widths) {
                test::LaneWidthScope width(lanes);
                test::Scene s;
                ThrottleMode mode(c.mode);
                s.world.getKernel()->setThreads(threads, 1);
                c.build(s);
                ResultHash hash;
                for (int step = 0; step < 150; ++step) {
                    if (step == 80) {
                        // Wake a settled part with a kick, and take another out.
                        Primitive* kicked = s.parts[1].get();
                        kicked->setVelocity(V3D::Vector3(3, 20, 0), V3D::Vector3(0, 0, 2));
                        s.world.wakeAssembly(kicked, true);
                        Primitive* removed = s.parts[s.parts.size() - 1].get();
                        for (auto& j : s.joints)
                            if (j->getStage() && (j->primitive0 == removed || j->primitive1 == removed))
                                s.world.removeJoint(j.get());
                        s.world.removePrimitive(removed);
                    }
                    s.step();
                    hash.mixWorld(s);
                }
                EXPECT_EQ(c.expected, hash.h)
                    << c.name << " on " << threads << " threads, " << lanes << " lanes" << std::hex << " 0x" << hash.h;
            }
        }
    }
}

// The parts that wait enter by the order they came and the step's charges,
// never by the threads: a crowd comes out bit for bit the same on any count,
// and the same again on one thread once the heap has been stirred between
// runs (no order may come from addresses). Rods laid on each other touch
// face to face; rods at one height pass through each other.
TEST(World, AWaitingCrowdComesOutTheSameOnEveryThreadCount) {
    const struct {
        const char* name;
        void (*build)(test::Scene&);
        std::vector<int> threadCounts;
    } scenes[] = {{"rods on each other", crowdOfRods, {1, 2, 3, 4, 1}}};
    for (const auto& scene : scenes) {
        std::uint64_t oneThread = 0;
        std::vector<std::unique_ptr<char[]>> junk;
        for (int threads : scene.threadCounts) {
            // Odd-sized blocks kept across runs put the next run's parts,
            // contacts and connectors at other addresses.
            for (int i = 0; i < 200; ++i)
                junk.emplace_back(new char[std::size_t(16 + 24 * (i % 7))]);
            test::Scene s;
            s.world.getKernel()->setThreads(threads, 1);
            scene.build(s);
            ASSERT_GT(s.world.getNumWaiting(), 0) << scene.name;
            ResultHash hash;
            for (int step = 0; step < 5; ++step) {
                s.kernelStep();
                hash.mixWorld(s);
                hash.mix(static_cast<std::uint32_t>(s.world.getNumWaiting()));
            }
            if (oneThread == 0)
                oneThread = hash.h;
            else
                EXPECT_EQ(oneThread, hash.h) << scene.name << " on " << threads << " threads";
        }
    }
}

namespace {

// Rods 400 studs long in the air, each spun about the vertical (every other
// also about its length's normal): within a few dozen steps each covers
// thousands of 8-stud cells if it keeps the level it entered at.
void spinningRods(test::Scene& s) {
    for (int i = 0; i < 8; ++i) {
        Primitive* p = s.add(V3D::Vector3(400, 1, 1), V3D::Vector3(0, 20 + 4.0f * float(i), 4));
        const float spin = 2.0f + float(i);
        p->setVelocity(V3D::Vector3(), V3D::Vector3(0, spin, i % 2 ? spin * 0.5f : 0.0f));
    }
}

// Rods laid through each other at one height on the plate.
void rodsThroughEachOther(test::Scene& s) { latticeOfRods(s, 6, 3, 3, 3.5f); }

// Bricks made at one spot on the plate.
void bricksAtOneSpot(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 200; ++i)
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4, 1.2f, 2));
}

}  // namespace

// Hostile scenes, stepped: no part below the top level ever covers more
// than SpatialHash::kMaxMovedCells cells, which bounds what one part's move
// walks in the broadphase, and each scene comes out the same on every
// thread count.
TEST(World, HostileScenesKeepEachMoveWithinItsCells) {
    const struct {
        const char* name;
        void (*build)(test::Scene&);
    } scenes[] = {
        {"spinning rods", spinningRods},
        {"rods through each other", rodsThroughEachOther},
        {"bricks at one spot", bricksAtOneSpot},
    };
    const int steps = 40;
    for (const auto& scene : scenes) {
        std::uint64_t oneThread = 0;
        for (int threads : {1, 2, 4}) {
            test::Scene s;
            s.world.getKernel()->setThreads(threads, 1);
            scene.build(s);
            ResultHash hash;
            for (int step = 0; step < steps; ++step) {
                s.kernelStep();
                hash.mixWorld(s);
                for (auto& p : s.parts) {
                    const int level = SpatialHash::levelOf(p.get());
                    if (level >= 0 && level < SpatialHash::kNumLevels - 1)
                        ASSERT_LE(p->cellBox.count(), SpatialHash::kMaxMovedCells)
                            << scene.name << ", step " << step << ", level " << level;
                }
            }
            if (threads == 1)
                oneThread = hash.h;
            else
                EXPECT_EQ(oneThread, hash.h) << scene.name << " on " << threads << " threads";
        }
    }
}

namespace {

// Rods along x laid through rods along z, four to a line: each of the 32
// along z crosses all 32 along x.
void crossingRods(test::Scene& s) { latticeOfRods(s, 8, 4, 3, 3.5f); }

// Rods spinning fast through a crowd of bricks: each sweep of the tunnel
// guard walks the crowd's entries.
void rodsSpinningThroughACrowd(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 300; ++i)
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-30 + 0.2f * float(i), 8, -20 + 0.13f * float(i)));
    spinningRods(s);
}

}  // namespace

// Hostile scenes under small bounds on a step's work: each kernel step's
// two collision passes test at most their windows of contacts, the step
// makes at most its budget of connectors (and those of the contact that
// spends it), the tunnel guard's sweeps walk at most their bound of
// broadphase entries (and those of the sweep that spends it), and at most
// the bound of parts enter a step. The work left
// over is done in later steps, and each scene comes out the same on every
// thread count.
TEST(World, HostileScenesBoundEachStepsWork) {
    const struct {
        const char* name;
        void (*build)(test::Scene&);
    } scenes[] = {
        {"crossing rods", crossingRods},
        {"bricks at one spot", bricksAtOneSpot},
        {"rods spinning through a crowd", rodsSpinningThroughACrowd},
    };
    SleepStage::Bounds bounds;
    bounds.contactsTestedPerPass = 300;
    bounds.connectorsPerStep = 200;
    const std::int32_t entries = 50;
    const std::int64_t sweepWalk = 2000;
    const int steps = 60;
    for (const auto& scene : scenes) {
        std::uint64_t oneThread = 0;
        for (int threads : {1, 2, 4}) {
            test::Scene s;
            s.world.getKernel()->setThreads(threads, 1);
            s.world.getSleepStage()->setBounds(bounds);
            s.world.setEntriesPerStep(entries);
            s.world.setSweepWalkPerStep(sweepWalk);
            scene.build(s);
            ASSERT_LE(s.world.getEntered(), entries) << scene.name;
            ResultHash hash;
            std::int32_t mostTested = 0, mostEntered = s.world.getEntered();
            std::int64_t mostMade = 0, mostSwept = 0;
            for (int step = 0; step < steps; ++step) {
                s.kernelStep();
                hash.mixWorld(s);
                const World::StepWork& work = s.world.getLastStepWork();
                ASSERT_LE(work.contactsTested, 2 * bounds.contactsTestedPerPass) << scene.name << ", step " << step;
                ASSERT_LE(work.connectorsMade, bounds.connectorsPerStep + ConnectorPlan::kMaxClaims)
                    << scene.name << ", step " << step;
                ASSERT_LE(s.world.getEntered(), entries) << scene.name << ", step " << step;
                // The last sweep may walk every entry of the broadphase and
                // the cells of a range walked whole.
                ASSERT_LE(work.sweptWalk, sweepWalk + s.world.getNumHashNodes() + SpatialHash::kDirectRangeCells)
                    << scene.name << ", step " << step;
                mostSwept = std::max(mostSwept, work.sweptWalk);
                mostTested = std::max(mostTested, work.contactsTested);
                mostMade = std::max(mostMade, work.connectorsMade);
                mostEntered = std::max(mostEntered, s.world.getEntered());
            }
            EXPECT_EQ(s.world.getNumWaiting(), 0) << scene.name << ": every part entered";
            EXPECT_EQ(mostEntered, entries) << scene.name << " reaches the bound of entries";
            if (scene.build == crossingRods) {
                EXPECT_EQ(mostTested, 2 * bounds.contactsTestedPerPass) << "the windows are used";
                EXPECT_GE(mostMade, bounds.connectorsPerStep) << "the connectors' budget is spent";
                EXPECT_GT(s.world.getKernel()->getConnectorsInserted(), 2 * bounds.connectorsPerStep)
                    << "the connectors left over are made in later steps";
            }
            if (scene.build == rodsSpinningThroughACrowd)
                EXPECT_GE(mostSwept, sweepWalk) << "the sweeps' walk is spent";
            if (threads == 1)
                oneThread = hash.h;
            else
                EXPECT_EQ(oneThread, hash.h) << scene.name << " on " << threads << " threads";
        }
    }
}

// Each awake assembly costs its share of every step: a script that made
// loose parts one at a time until its memory ran out put a million awake
// parts into the world, and the game then took minutes a frame. Once the
// world steps, parts wait while the awake assemblies (with the parts entered
// but not yet assembled) reach the bound, and enter in the order they came
// as the awake ones fall asleep. (A crowd may wake some of those again, so
// the awake ones can pass the bound by what was asleep.) Anchored parts are
// never held, and neither are parts that enter before the world first steps
// or after the game stops (the studio's edit mode).
TEST(World, LoosePartsWaitWhileTheAwakeAssembliesReachTheirBound) {
    constexpr std::int32_t bound = 40;
    constexpr int made = 150;
    auto atOneSpot = [](int) { return V3D::Vector3(0, 4, 0); };
    const struct {
        const char* name;
        V3D::Vector3 (*at)(int);
        bool anchored;
    } cases[] = {
        {"bricks at one spot", atOneSpot, false},
        {"bricks apart on a plate",
         [](int i) { return V3D::Vector3(-28.0f + 5.0f * float(i % 12), 1.1f, -28.0f + 4.0f * float(i / 12)); }, false},
        {"anchored bricks", [](int i) { return V3D::Vector3(0, 4.0f + 2.0f * float(i), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Scene s;
        s.world.setAwakeForEntry(bound);
        s.plate();
        s.kernelStep();
        for (int i = 0; i < made; ++i)
            s.add(V3D::Vector3(4, 1.2f, 2), c.at(i), c.anchored);
        if (!c.anchored)
            ASSERT_EQ(s.world.getNumPrimitives(), 1 + bound) << "the plate and the first parts";
        std::int64_t mostAwake = 0;
        int steps = 0;
        for (; steps < 400 && (s.world.getNumWaiting() > 0 || steps < 30); ++steps) {
            const std::int64_t awakeBefore = s.world.getSleepStage()->getNumAwake();
            const int before = s.world.getNumPrimitives();
            s.step();
            const int entered = s.world.getNumPrimitives() - before;
            if (entered > 0 && !c.anchored)
                ASSERT_LE(awakeBefore + entered, bound) << "world step " << steps;
            ASSERT_EQ(enteredPrefix(s), s.world.getNumPrimitives()) << "in the order they came, step " << steps;
            const std::int64_t awake = s.world.getSleepStage()->getNumAwake();
            if (c.at(0) != c.at(1))
                ASSERT_LE(awake, bound) << "world step " << steps;
            mostAwake = std::max(mostAwake, awake);
        }
        if (c.anchored) {
            EXPECT_EQ(steps, 30);
            EXPECT_EQ(mostAwake, 0);
        } else {
            EXPECT_GE(mostAwake, bound) << "the bound is reached";
        }
        if (c.at(0) == c.at(1))
            EXPECT_GT(s.world.getNumWaiting(), 0) << "a crowd at one spot stays awake and the rest keep waiting";
        else
            EXPECT_EQ(s.world.getNumWaiting(), 0) << "every part enters as the others fall asleep";
    }
    // Frames that do not step: before the first step and once the game has
    // stopped (the studio's edit mode) every part enters; a paused game
    // holds them as a running one does.
    enum Frames { NeverStepped, Paused, Stopped };
    for (Frames frames : {NeverStepped, Paused, Stopped}) {
        SCOPED_TRACE(frames);
        test::Scene s;
        s.world.setAwakeForEntry(bound);
        s.plate();
        if (frames != NeverStepped)
            s.kernelStep();
        if (frames == Stopped)
            s.world.setAwakeBound(false);
        for (int i = 0; i < made; ++i)
            s.add(V3D::Vector3(4, 1.2f, 2), atOneSpot(i));
        for (int frame = 0; frame < 3; ++frame) {
            s.world.admitForStep();
            s.world.assemble();
        }
        EXPECT_EQ(s.world.getNumWaiting(), frames == Paused ? made - bound : 0);
    }
}

// Joining every part (a place's load) with the awake bound on, as in a game
// that runs once loaded, holds the loose parts past the bound back, in the
// order they came, to enter as the others fall asleep; anchored parts, those
// joined to them and a loose welded pair (one awake assembly) stay in. With
// the bound off (the studio's edit mode) every part stays in.
TEST(World, JoiningAllHoldsLoosePartsPastTheAwakeBound) {
    constexpr std::int32_t bound = 3;
    constexpr int loose = 7;
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "a game that runs" : "the edit mode");
        test::Scene s;
        s.world.setAwakeForEntry(bound);
        Primitive* plate = s.plate();
        s.join(Joint::WELD_JOINT, plate, s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(20, 1.1f, 20)));
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(20, 1.1f, -20), true);
        Primitive* lower = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-20, 1.1f, 20));
        s.join(Joint::WELD_JOINT, lower, s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-20, 2.3f, 20)));
        const int held = static_cast<int>(s.parts.size());
        for (int i = 0; i < loose; ++i)
            s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-24.0f + 7.0f * float(i), 1.1f, 0));
        ASSERT_EQ(s.world.getNumWaiting(), 0);
        s.world.setAwakeBound(running);
        s.world.joinAll();
        if (!running) {
            EXPECT_EQ(s.world.getNumWaiting(), 0);
            continue;
        }
        const int kept = bound - 1;
        ASSERT_EQ(s.world.getNumWaiting(), loose - kept);
        EXPECT_EQ(enteredPrefix(s), held + kept) << "the first loose parts stay in";
        EXPECT_LE(s.world.getSleepStage()->getNumAwake(), bound);
        int steps = 0;
        for (; steps < 400 && s.world.getNumWaiting() > 0; ++steps) {
            s.step();
            ASSERT_LE(s.world.getSleepStage()->getNumAwake(), bound) << "world step " << steps;
            ASSERT_EQ(enteredPrefix(s), s.world.getNumPrimitives()) << "in the order they came, step " << steps;
        }
        EXPECT_GT(steps, 1);
        EXPECT_EQ(s.world.getNumWaiting(), 0) << "every part enters as the others fall asleep";
    }
}

// Anchoring gets no part around the awake bound: parts made loose by
// unanchoring wait for it as new loose parts do (one held by a joint stays),
// and anchored parts never wait, made while the bound is reached or anchored
// while they wait.
TEST(World, UnanchoredPartsWaitForTheAwakeBoundAndAnchoredOnesNever) {
    constexpr std::int32_t bound = 40;
    constexpr int made = 150;
    test::Scene s;
    s.world.setAwakeForEntry(bound);
    s.plate();
    s.kernelStep();
    for (int i = 0; i < made; ++i)
        s.add(V3D::Vector3(4, 1.2f, 2),
              V3D::Vector3(-28.0f + 5.0f * float(i % 12), 1.1f, -28.0f + 4.0f * float(i / 12)), true);
    s.step();
    ASSERT_EQ(s.world.getNumWaiting(), 0);
    for (std::size_t i = 1; i < s.parts.size(); ++i)
        s.parts[i]->setAnchor(false);
    EXPECT_EQ(s.world.getNumWaiting(), made - bound);
    std::int64_t mostAwake = 0;
    for (int steps = 0; steps < 400 && s.world.getNumWaiting() > 0; ++steps) {
        s.step();
        mostAwake = std::max(mostAwake, s.world.getSleepStage()->getNumAwake());
        ASSERT_LE(s.world.getSleepStage()->getNumAwake(), bound) << "world step " << steps;
    }
    EXPECT_GE(mostAwake, bound);
    EXPECT_EQ(s.world.getNumWaiting(), 0) << "every part enters as the others fall asleep";

    // A crowd at one spot keeps the bound reached: an anchored platform made
    // then enters at once.
    for (int i = 0; i < made; ++i)
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 30, 0));
    s.step();
    ASSERT_GT(s.world.getNumWaiting(), 0);
    Primitive* platform = s.add(V3D::Vector3(16, 1, 16), V3D::Vector3(0, 20, 0), true);
    EXPECT_EQ(platform->getWorld(), &s.world);
}

// A larger pile on the helper threads: the collision stage's shape tests, the
// springs, each body's forces and the integration are split among them, and
// the pile must come out bit for bit as on one thread, awake or sleeping,
// with a brick kicked into its neighbours half-way.
TEST(World, APileComesOutTheSameOnEveryThreadCount) {
    const std::vector<int> widths = test::laneWidths("the threaded pile");
    for (bool sleep : {false, true}) {
        for (int lanes : widths) {
            std::uint64_t oneThread = 0;
            for (int threads : {1, 2, 3}) {
                test::LaneWidthScope width(lanes);
                test::Scene s;
                ThrottleMode mode(World::Disabled);
                pileOnThreads(s, threads, 24, sleep);
                ResultHash hash;
                int mostConnectors = 0;
                for (int step = 0; step < 60; ++step) {
                    if (step == 30) {
                        Primitive* kicked = s.parts[5].get();
                        kicked->setVelocity(V3D::Vector3(25, 10, 5), V3D::Vector3(1, 0, 3));
                        s.world.wakeAssembly(kicked, true);
                    }
                    s.step();
                    hash.mixWorld(s);
                    mostConnectors = std::max(mostConnectors, s.world.getKernel()->getNumConnectors());
                }
                EXPECT_GE(mostConnectors, 4 * 24) << "every brick rests on its corners";
                if (threads == 1)
                    oneThread = hash.h;
                else
                    EXPECT_EQ(oneThread, hash.h) << threads << " threads, " << lanes << " lanes, sleep " << sleep;
            }
        }
    }
}

// The kernel may change its thread count between any two steps (its own
// choice measures the steps): a pile stepped on a count that changes at
// every kernel step, and one on the kernel's own choice, come out bit for
// bit as on one thread.
TEST(World, APileComesOutTheSameWhenTheThreadCountChanges) {
    const struct {
        const char* name;
        std::function<void(Kernel&, int)> before;
    } runs[] = {
        {"one thread",
         [](Kernel& k, int step) {
             if (step == 0)
                 k.setThreads(1, 1);
         }},
        {"a new count each step", [](Kernel& k, int step) { k.setThreads(1 + (step * 7 + step / 3) % 4, 1); }},
        {"the kernel's choice",
         [](Kernel& k, int step) {
             if (step == 0)
                 k.setThreads(0, 1);
         }},
    };
    std::uint64_t oneThread = 0;
    for (const auto& run : runs) {
        test::Scene s;
        ThrottleMode mode(World::Disabled);
        pileOnThreads(s, 1, 24, false);
        ResultHash hash;
        for (int step = 0; step < 240; ++step) {
            if (step == 100) {
                Primitive* kicked = s.parts[7].get();
                kicked->setVelocity(V3D::Vector3(-20, 12, 3), V3D::Vector3(0, 1, 2));
                s.world.wakeAssembly(kicked, true);
            }
            run.before(*s.world.getKernel(), step);
            s.kernelStep();
            hash.mixWorld(s);
        }
        if (oneThread == 0)
            oneThread = hash.h;
        else
            EXPECT_EQ(oneThread, hash.h) << run.name;
    }
}

namespace {

// A denormal float well above the smallest.
const float kDenormal = std::numeric_limits<float>::denorm_min() * 1000.0f;

// The small awake pile, its bricks given velocities whose components are
// denormal or half the smallest normal float.
void denormalVelocities(test::Scene& s) {
    pileOnThreads(s, 1, 12, false);
    for (std::size_t i = 1; i < s.parts.size(); ++i) {
        const float k = float(i);
        s.parts[i]->setVelocity(V3D::Vector3(kDenormal, -kDenormal * k, std::numeric_limits<float>::min() * 0.5f),
                                V3D::Vector3(-kDenormal * k, kDenormal, kDenormal * 3.0f));
    }
}

// The small awake pile drifting at the scale the kernel adds to every
// velocity: the products of such components are denormal.
void tinyDrift(test::Scene& s) {
    pileOnThreads(s, 1, 12, false);
    for (std::size_t i = 1; i < s.parts.size(); ++i) {
        const float k = SimBody::kTiny * float(i);
        s.parts[i]->setVelocity(V3D::Vector3(k, -k, 3.0f * k), V3D::Vector3(-k, 2.0f * k, k));
    }
}

// The small pile, its bricks moved by denormal distances and turned by
// denormal angles: their frames hold denormals.
void denormalFrames(test::Scene& s) {
    pileOnThreads(s, 1, 12, true);
    for (std::size_t i = 1; i < s.parts.size(); ++i) {
        const float k = kDenormal * float(i);
        const V3D::Vector3 at = s.parts[i]->getCoordinateFrame().translation;
        const V3D::Vector3 axis = V3D::Vector3(0.3f, 1.0f, 0.2f * float(i % 3)).direction();
        s.parts[i]->setCoordinateFrame(
            V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis, k), at + V3D::Vector3(k, 0.0f, -k)));
    }
}

}  // namespace

// The kernel computes in its own floating-point mode, whatever the caller's
// and on every thread count: scenes with and without denormal velocities,
// drift and frames come out bit for bit the same on 1, 2 and 4 threads for
// a caller in the default mode and one that already flushes denormals, and
// after every step the caller has its own mode back.
TEST(World, DenormalsGiveTheSameResultsOnEveryThreadCountAndCallerMode) {
    const struct {
        const char* name;
        void (*build)(test::Scene&);
    } scenes[] = {
        {"awake pile", [](test::Scene& s) { pileOnThreads(s, 1, 12, false); }},
        {"pile let sleep", [](test::Scene& s) { pileOnThreads(s, 1, 12, true); }},
        {"denormal velocities", denormalVelocities},
        {"drift at the kernel's tiny scale", tinyDrift},
        {"denormal frames", denormalFrames},
    };
    const unsigned int callerModes[] = {0x1f80u, 0x1f80u | test::kFlushToZero | test::kDenormalsAreZero};
    for (const auto& scene : scenes) {
        std::uint64_t first = 0;
        for (unsigned int callerMode : callerModes) {
            for (int threads : {1, 2, 4}) {
                const test::FloatControlScope caller(callerMode);
                test::Scene s;
                scene.build(s);
                s.world.getKernel()->setThreads(threads, 1);
                ResultHash hash;
                for (int step = 0; step < 30; ++step) {
                    s.step();
                    hash.mixWorld(s);
                    ASSERT_EQ(callerMode, test::floatControl()) << scene.name << ", step " << step;
                }
                if (first == 0)
                    first = hash.h;
                else
                    EXPECT_EQ(first, hash.h)
                        << scene.name << " on " << threads << " threads, caller's mode " << std::hex << callerMode;
            }
        }
    }
}

// The world's listeners are the caller's code: raised during a step, they
// run in the caller's floating-point mode, not the kernel's.
TEST(World, ListenersRunInTheCallersFloatMode) {
    struct ModeLog : Listener<World, AssemblyPhysicsOn> {
        bool stepping = false;
        int duringSteps = 0;
        std::vector<unsigned int> modes;
        void onEvent(World*, const AssemblyPhysicsOn&) override {
            duringSteps += stepping ? 1 : 0;
            modes.push_back(test::floatControl());
        }
    } log;
    const unsigned int callerMode = 0x1f80u;
    const test::FloatControlScope caller(callerMode);
    test::Scene s;
    s.world.Notifier<World, AssemblyPhysicsOn>::addListener(&log);
    s.plate();
    s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 2.0f, 0));
    log.stepping = true;
    s.step();
    log.stepping = false;
    EXPECT_GT(log.duringSteps, 0) << "the brick's assembly came in during the step";
    for (unsigned int mode : log.modes)
        EXPECT_EQ(callerMode, mode);
    s.world.Notifier<World, AssemblyPhysicsOn>::removeListener(&log);
}

namespace {

// Welds `upper` onto the top face of `lower`, which it rests on.
void weldOnTop(test::Scene& s, Primitive* lower, Primitive* upper) {
    for (Primitive* p : {lower, upper})
        for (int f = 0; f < 6; ++f)
            p->setSurfaceType(f, 0);
    lower->setSurfaceType(FaceTop, 2);
    Joint* j = makeJoint(lower, upper);
    ASSERT_TRUE(j);
    s.joints.emplace_back(j);
    s.world.insertJoint(j);
}

// Turns a part about a slanted axis where it stands.
void turn(Primitive* p, float angle) {
    const V3D::Vector3 axis = V3D::Vector3(0.4f, 1.0f, 0.7f).direction();
    p->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis, angle), p->getCoordinateFrame().translation));
}

// Bricks dropped apart from different heights, every third one turned: each
// falls alone and meets the plate at its own time.
void drop(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 20; ++i) {
        Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(float(i % 5) * 6.0f - 12.0f, 2.0f + 0.7f * float(i),
                                                                    float(i / 5) * 5.0f - 8.0f));
        if (i % 3 == 0)
            turn(p, 0.3f + 0.2f * float(i));
    }
}

// Bricks dropped on one spot, on one another, turned: they settle as one
// heap, a single island.
void settledHeap(test::Scene& s) {
    s.plate();
    for (int i = 0; i < 14; ++i) {
        Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2),
                             V3D::Vector3(0.5f * float(i % 3) - 0.5f, 1.2f + 1.3f * float(i), 0.4f * float(i % 2)));
        turn(p, 0.25f * float(i));
    }
}

// Towers of five bricks, each its own island; the top two of the first
// tower are welded (a root with a child that has contacts), and the second
// tower stands on an anchored brick.
void stacks(test::Scene& s) {
    s.plate();
    s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-7.0f, 1.1f, 0.0f), true);
    for (int t = 0; t < 5; ++t) {
        const float base = t == 1 ? 1.7f : 0.5f;
        for (int level = 0; level < 5; ++level) {
            // The first tower's top brick lies on the one below, to be welded.
            const float y = t == 0 && level == 4 ? base + 0.7f + 1.4f * 3.0f + 1.2f : base + 0.7f + 1.4f * float(level);
            s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(float(t) * 7.0f - 14.0f, y, 0.1f * float(level)));
        }
    }
    weldOnTop(s, s.parts[5].get(), s.parts[6].get());
}

// One tower of ten bricks: a single island from the first contacts on.
void tower(test::Scene& s) {
    s.plate();
    for (int level = 0; level < 10; ++level)
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0.0f, 1.2f + 1.4f * float(level), 0.05f * float(level % 2)));
}

}  // namespace

// A kernel step of contact connectors only goes in parcels of whole islands,
// each through every substep on one thread. Drops, heaps, stacks (with a
// welded pair and an anchored base) and the pile, awake or let sleep, come
// out bit for bit as the kernel stepped them a substep at a time over the
// whole list (the pinned results), on every count; the scenes of many
// islands went to the helper threads, the tower of one island did not.
TEST(World, ScenesInParcelsComeOutTheSameOnEveryThreadCount) {
    const struct {
        const char* name;
        std::function<void(test::Scene&)> build;
        // Whether the settled scene's parcels go to the helper threads (1, 0;
        // -1: either, as the heap falls).
        int shared;
        // Awake, and let sleep.
        std::uint64_t expected[2];
    } cases[] = {
        {"drop", drop, 1, {0x40d7c489e7f4d038ull, 0x8dff36c153531a15ull}},
        {"settled heap", settledHeap, -1, {0x48a5fc17aee5a023ull, 0x3a689090997c6728ull}},
        {"tower", tower, 0, {0xbe4cecabb3cc8300ull, 0xdeea7e3e2ea999a9ull}},
        {"stacks", stacks, 1, {0xa21e2ac5e8b644b3ull, 0xce65f728313000fdull}},
        {"pile", [](test::Scene& s) { brickPile(s, 40); }, 1, {0x3c3ead476b60f45cull, 0xba0d8bd951e47a28ull}},
    };
    for (const auto& c : cases) {
        for (bool sleep : {false, true}) {
            for (int threads : {1, 2, 3, 5}) {
                test::Scene s;
                ThrottleMode mode(World::Disabled);
                s.world.getKernel()->setThreads(threads, 1);
                c.build(s);
                ASSERT_FALSE(HasFatalFailure()) << c.name;
                for (std::size_t i = 1; i < s.parts.size(); ++i)
                    s.parts[i]->setCanSleep(sleep);
                ResultHash hash;
                int parcelSteps = 0;
                bool shared = false;
                for (int step = 0; step < 90; ++step) {
                    if (step == 50) {
                        shared = s.world.getKernel()->parcelsWentToHelpers();
                        Primitive* kicked = s.parts[s.parts.size() - 2].get();
                        kicked->setVelocity(V3D::Vector3(12, 14, -3), V3D::Vector3(1, 0, 2));
                        s.world.wakeAssembly(kicked, true);
                    }
                    s.step();
                    hash.mixWorld(s);
                    parcelSteps += s.world.getKernel()->getStepParcels() > 0 ? 1 : 0;
                }
                EXPECT_GT(parcelSteps, 0) << c.name;
                EXPECT_EQ(c.expected[sleep ? 1 : 0], hash.h)
                    << c.name << " on " << threads << " threads, sleep " << sleep << std::hex << " 0x" << hash.h;
                if (!sleep && threads > 1 && c.shared >= 0) {
                    EXPECT_EQ(c.shared == 1, shared) << c.name << " on " << threads << " threads";
                }
            }
        }
    }
}

// The parcels of a kernel step hold whole islands: every kernel body in
// exactly one parcel, in kernel order; every connector in the parcel of the
// bodies it joins, in list order; a parcel's four-wide runs and groups only
// of its own bodies and connectors.
TEST(World, ParcelsHoldWholeIslandsInListOrder) {
    for (const auto& build : {std::function<void(test::Scene&)>(drop), std::function<void(test::Scene&)>(stacks)}) {
        test::Scene s;
        ThrottleMode mode(World::Disabled);
        s.world.getKernel()->setThreads(3, 1);
        build(s);
        ASSERT_FALSE(HasFatalFailure());
        for (std::size_t i = 1; i < s.parts.size(); ++i)
            s.parts[i]->setCanSleep(false);
        s.step(40);
        const Kernel& kernel = *s.world.getKernel();
        const KernelParcels& parcels = kernel.getParcels();
        ASSERT_GT(parcels.size(), 1);
        std::vector<int> parcelOf(static_cast<std::size_t>(kernel.getNumBodies()), -1);
        int connectors = 0;
        for (int p = 0; p < parcels.size(); ++p) {
            const KernelParcels::Parcel& parcel = parcels.at(p);
            for (std::size_t i = 0; i < parcel.bodies.size(); ++i) {
                const std::int32_t place = parcel.bodies[i]->kernelIndex;
                ASSERT_GE(place, 0);
                EXPECT_EQ(parcel.places[i], place);
                EXPECT_EQ(parcelOf[static_cast<std::size_t>(place)], -1) << "a body in two parcels";
                parcelOf[static_cast<std::size_t>(place)] = p;
                if (i > 0)
                    EXPECT_LT(parcel.places[i - 1], place) << "kernel order";
            }
            for (std::size_t i = 0; i < parcel.connectors.size(); ++i) {
                Connector* c = parcel.connectors[i];
                if (i > 0)
                    EXPECT_LT(parcel.connectors[i - 1]->kernelIndex, c->kernelIndex) << "list order";
                bool outside = false;
                for (int end = 0; end < 2; ++end) {
                    const std::int32_t place = c->getBody(end)->getRoot()->kernelIndex;
                    outside = outside || place < 0;
                    if (place >= 0)
                        EXPECT_EQ(parcelOf[static_cast<std::size_t>(place)], p) << "a connector away from its bodies";
                }
                EXPECT_EQ(outside, parcel.touchesOutside[i] != 0);
            }
            connectors += static_cast<int>(parcel.connectors.size());
        }
        EXPECT_EQ(std::count(parcelOf.begin(), parcelOf.end(), -1), 0) << "a body in no parcel";
        EXPECT_EQ(connectors, kernel.getNumConnectors());
    }
}

// The kernel keeps its groups of corner-on-face springs from one kernel step
// to the next while nothing they copied can change. A world whose kernel is
// made to group its springs anew at every kernel step must come out bit for
// bit the same through every change between steps that touches the groups:
// a brick anchored (it leaves the kernel) and freed again, two bricks welded
// (their trees change), a brick resized, a brick taken out, throttled steps
// in between (their list made anew when another brick may not be
// throttled), and kicks that make and break contacts.
TEST(World, SpringGroupsKeptAcrossKernelStepsMatchGroupsMadeEveryStep) {
    struct Change {
        int step;
        const char* name;
        std::function<void(test::Scene&)> apply;
    };
    const std::vector<Change> changes = {
        {20, "kick",
         [](test::Scene& s) {
             Primitive* p = s.parts[3].get();
             p->setVelocity(V3D::Vector3(20, 15, 4), V3D::Vector3(1, 0, 2));
             s.world.wakeAssembly(p, true);
         }},
        {40, "anchor", [](test::Scene& s) { s.parts[5]->setAnchor(true); }},
        {60, "weld", [](test::Scene& s) { weldOnTop(s, s.parts[7].get(), s.parts[8].get()); }},
        {80, "free", [](test::Scene& s) { s.parts[5]->setAnchor(false); }},
        {100, "throttle",
         [](test::Scene& s) {
             World::setThrottle(World::Always);
             s.parts[2]->getBody()->setCanThrottle(false);
         }},
        // Throttled steps go on with another brick's springs, as many.
        {110, "other brick",
         [](test::Scene& s) {
             s.parts[2]->getBody()->setCanThrottle(true);
             s.parts[4]->getBody()->setCanThrottle(false);
         }},
        {120, "full steps", [](test::Scene&) { World::setThrottle(World::Disabled); }},
        {140, "resize", [](test::Scene& s) { s.parts[10]->setSize(V3D::Vector3(3, 1.2f, 2)); }},
        {160, "remove", [](test::Scene& s) { s.world.removePrimitive(s.parts[12].get()); }},
        {180, "kick again",
         [](test::Scene& s) {
             Primitive* p = s.parts[9].get();
             p->setVelocity(V3D::Vector3(-15, 12, 0), V3D::Vector3(0, 2, 0));
             s.world.wakeAssembly(p, true);
         }},
    };
    const struct {
        int threads;
        bool sleep;
    } runs[] = {{1, false}, {1, true}, {3, false}, {3, true}};
    for (const auto& run : runs) {
        const int threads = run.threads;
        const bool sleep = run.sleep;
        std::uint64_t hashes[2] = {0, 0};
        for (int anew = 0; anew < 2; ++anew) {
            test::Scene s;
            ThrottleMode mode(World::Disabled);
            // Awake throughout, every brick's springs stay in the kernel;
            // sleeping, bricks and their springs leave it and come back.
            pileOnThreads(s, threads, 16, sleep);
            ResultHash hash;
            std::size_t next = 0;
            int mostConnectors = 0, mostThrottled = 0;
            for (int step = 0; step < 220; ++step) {
                for (; next < changes.size() && changes[next].step == step; ++next) {
                    changes[next].apply(s);
                    ASSERT_FALSE(HasFailure()) << changes[next].name;
                }
                // Setting the thread count forgets the kernel's groups.
                if (anew)
                    s.world.getKernel()->setThreads(threads, 1);
                // Throttling leaves out the kernel steps after the first of
                // a world step: there, whole world steps.
                if (World::getThrottle() == World::Always)
                    s.step();
                else
                    s.kernelStep();
                mostThrottled = std::max(mostThrottled, s.world.getKernel()->getNumThrottledConnectors());
                hash.mixWorld(s);
                mostConnectors = std::max(mostConnectors, s.world.getKernel()->getNumConnectors());
            }
            EXPECT_GE(mostConnectors, 4 * 16) << "every brick rests on its corners";
            if (!sleep) {
                EXPECT_GE(mostThrottled, 4) << "the bricks that may not be throttled keep their springs";
            }
            hashes[anew] = hash.h;
        }
        EXPECT_EQ(hashes[0], hashes[1]) << threads << " threads, sleep " << sleep;
    }
}

// A world that mostly sleeps takes its moving primitives from the awake
// assemblies: every part of a welded pair dropped onto a sleeping column must
// reach the broadphase, or the part underneath meets no brick on its way
// down from other cells and sinks into the column. Either part may be the
// lower one.
TEST(World, AMostlySleepingWorldMovesEveryPartOfAnAwakeAssembly) {
    struct Case {
        const char* name;
        V3D::Vector3 lowerSize, upperSize;
    } cases[] = {
        {"small part under the large one", V3D::Vector3(2, 1, 2), V3D::Vector3(4, 1, 2)},
        {"large part under the small one", V3D::Vector3(4, 1, 2), V3D::Vector3(2, 1, 2)},
    };
    for (const Case& c : cases) {
        test::Scene s;
        brickPile(s, 20);
        ASSERT_GT(s.stepUntilAsleep(), 0) << c.name;
        // The first column's upper brick rests with its top face at about 2.88; the landing
        // presses the column down a little. A part missing from the broadphase sinks a whole stud.
        const float top = s.parts[2]->getCoordinateFrame().translation.y + 0.6f;
        Primitive* lower = s.add(c.lowerSize, V3D::Vector3(0, 20.5f, 0));
        Primitive* upper = s.add(c.upperSize, V3D::Vector3(0, 21.5f, 0));
        s.join(Joint::WELD_JOINT, lower, upper);
        s.step(60);
        EXPECT_NEAR(top + 0.5f, lower->getCoordinateFrame().translation.y, 0.15f) << c.name;
        EXPECT_NEAR(top + 1.5f, upper->getCoordinateFrame().translation.y, 0.15f) << c.name;
    }
}

namespace {

// Whether every primitive of the scene in the world holds an entry in each
// cell of its range (no cell turned it away as crowded).
bool everyCellEntered(test::Scene& s) {
    std::int64_t cells = 0;
    for (auto& p : s.parts)
        if (p->getWorld())
            cells += p->cellBox.count();
    return cells == s.world.getContactManager()->entryCount();
}

}  // namespace

// Parts crowded at one spot kept a contact for every pair and walked every
// entry of their cells at each move: 20,000 took seconds a step. A cell
// pairs a newcomer only while its extents meet fewer than kCrowdedCell
// others there; past that the newcomer takes no entry and passes through
// the crowd, so the contacts and entries of a crowd stay bounded however
// many come, and the crowd's first parts stay exactly as without the rest.
TEST(World, ACrowdedCellKeepsABoundedCrowd) {
    const int k = SpatialHash::kCrowdedCell;
    struct Row {
        int n;
        bool crowded;
    } rows[] = {{k, false}, {k + 1, true}, {4 * k, true}};
    std::uint64_t firstK = 0;
    for (const Row& row : rows) {
        test::Scene s;
        for (int i = 0; i < row.n; ++i)
            s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0.001f * float(i), 20.0f, 0.0f));
        const int kept = std::min(row.n, k);
        EXPECT_EQ(s.world.getNumContacts(), kept * (kept - 1) / 2) << row.n;
        EXPECT_EQ(everyCellEntered(s), !row.crowded) << row.n;
        V3D::Array<Primitive*> met;
        s.world.getContactManager()->getPrimitivesTouchingExtents(s.parts[0]->getFastFuzzyExtents(), nullptr, met);
        EXPECT_EQ(met.size(), kept) << row.n;
        for (int i = kept; i < row.n; ++i)
            ASSERT_EQ(s.parts[i]->getNumContacts(), 0) << row.n << " part " << i;
        ResultHash hash;
        for (int step = 0; step < 3; ++step) {
            s.step();
            EXPECT_LE(s.world.getNumContacts(), k * (k - 1) / 2) << row.n << " step " << step;
            for (int i = 0; i < kept; ++i) {
                const PV& pv = s.parts[i]->getBody()->getPV();
                for (int a = 0; a < 3; ++a) {
                    hash.mix(pv.coordinateFrame.translation[a]);
                    hash.mix(pv.velocity.linear[a]);
                }
            }
        }
        // The rest fall through the crowd untouched: the first k move as
        // when they were alone.
        if (row.n == k)
            firstK = hash.h;
        else
            EXPECT_EQ(firstK, hash.h) << row.n;
    }
}

// Ordinary scenes never reach the bound: in a dense pile of tall columns
// falling into each other every part holds all its cells, step by step.
TEST(World, ADensePileNeverCrowdsACell) {
    test::Scene s;
    s.plate();
    for (int column = 0; column < 9; ++column)
        for (int level = 0; level < 30; ++level)
            s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(float(column % 3) * 4.2f - 4.2f, 1.2f + 1.4f * float(level),
                                                         float(column / 3) * 2.1f - 2.1f));
    for (int step = 0; step < 40; ++step) {
        s.step();
        ASSERT_TRUE(everyCellEntered(s)) << "step " << step;
    }
}

}  // namespace world_results_test
