// Whole scenes run through the world step: bricks land, rest, stack, sleep
// and report their touches.
#include "physics/PhysicsScene.h"

#include "physics/assembly/IMoving.h"
#include "physics/collision/Contact.h"
#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

struct Listening : IMoving {
    void setCanAggregate(bool) override {}
    bool hasTouchedListeners() const override { return true; }
};

int touchesOf(World& w, Primitive* first, Primitive* second) {
    int n = 0;
    for (int i = 0; i < w.getNumTouches(); ++i)
        n += w.getTouchedFirst(i) == first && w.getTouchedSecond(i) == second;
    return n;
}

}  // namespace

TEST(Scene, ADroppedBrickRestsOnThePlateAndSleeps) {
    ThrottleMode mode(World::Disabled);
    struct Case {
        float height;
        float elasticity;
    } cases[] = {{5.0f, 0.5f}, {1.2f, 0.0f}, {3.0f, 0.9f}};
    for (const Case& c : cases) {
        Scene s;
        Primitive* plate = s.plate();
        Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, c.height, 0));
        brick->setElasticity(c.elasticity);
        const int steps = s.stepUntilAsleep();
        ASSERT_GT(steps, 0) << c.height;
        // The springs hold the brick a little deep in the plate's top face
        // (0.5): their reference relaxes toward 0.01 and they carry its weight.
        const float y = brick->getCoordinateFrame().translation.y;
        EXPECT_GT(y, 1.1f - 0.0125f) << c.height;
        EXPECT_LT(y, 1.1f - 0.002f) << c.height;
        const V3D::CoordinateFrame f = brick->getCoordinateFrame();
        EXPECT_NEAR(f.rotation[1][1], 1.0f, 1e-4f);  // flat
        EXPECT_NEAR(f.translation.x, 0.0f, 0.01f);
        EXPECT_EQ(s.world.getKernel()->getNumBodies(), 0);
        s.step();  // with no awake neighbour a light sleep deepens
        EXPECT_EQ(s.state(brick), SleepStage::DEEP_SLEEP);
        EXPECT_EQ(brick->getCoordinateFrame().translation.y, y);
        // The contact stays touching while both sleep, out of the kernel.
        Edge* contact = Primitive::getContact(plate, brick);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->sleepState, SleepStage::CONTACT_TOUCHING_ASLEEP);
    }
}

TEST(Scene, ABounceFollowsTheElasticity) {
    ThrottleMode mode(World::Disabled);
    float peaks[2] = {0, 0};
    const float elasticity[2] = {0.0f, 1.0f};
    for (int k = 0; k < 2; ++k) {
        Scene s;
        s.plate();
        Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 6, 0));
        brick->setElasticity(elasticity[k]);
        bool landed = false;
        for (int i = 0; i < 60; ++i) {
            s.step();
            const float y = brick->getCoordinateFrame().translation.y;
            landed = landed || y < 1.2f;
            if (landed)
                peaks[k] = std::max(peaks[k], y);
        }
    }
    EXPECT_LT(peaks[0], peaks[1]);
    EXPECT_GT(peaks[1], 2.0f);  // bounces back up a good part of the drop
}

TEST(Scene, AStackOfBlocksStaysStacked) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    std::vector<Primitive*> stack;
    for (int i = 0; i < 8; ++i)
        stack.push_back(s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f + 1.2f * float(i), 0)));
    ASSERT_GT(s.stepUntilAsleep(), 0);
    // A light sleeper with no awake neighbour falls into deep sleep at the
    // next step.
    s.step();
    for (int i = 0; i < 8; ++i) {
        const V3D::Vector3 at = stack[i]->getCoordinateFrame().translation;
        EXPECT_NEAR(at.x, 0.0f, 0.01f) << i;
        EXPECT_NEAR(at.z, 0.0f, 0.01f) << i;
        EXPECT_NEAR(at.y, 1.1f + 1.2f * float(i), 0.02f * float(i + 1)) << i;
        EXPECT_EQ(s.state(stack[i]), SleepStage::DEEP_SLEEP) << i;
    }
    // Another second asleep changes nothing.
    const float top = stack.back()->getCoordinateFrame().translation.y;
    s.step(30);
    EXPECT_EQ(stack.back()->getCoordinateFrame().translation.y, top);
}

TEST(Scene, ALandingBrickWakesTheOneItHits) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* lower = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
    ASSERT_GT(s.stepUntilAsleep(), 0);
    Primitive* upper = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0.5f, 4, 0));
    bool lowerWoke = false;
    for (int i = 0; i < 30 && !lowerWoke; ++i) {
        s.step();
        lowerWoke = s.world.isAwake(lower);
    }
    EXPECT_TRUE(lowerWoke);
    ASSERT_GT(s.stepUntilAsleep(), 0);
    EXPECT_NEAR(upper->getCoordinateFrame().translation.y, 2.3f, 0.03f);
}

TEST(Scene, TouchedIsReportedOncePerTouch) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    Primitive* plate = s.plate();
    // Dropped by 0.1 without elasticity: it lands without bouncing off again.
    Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.2f, 0));
    brick->setElasticity(0.0f);
    Listening brickOwner, plateOwner;
    brick->setOwner(&brickOwner);
    int brickTouches = 0, plateTouches = 0;
    for (int i = 0; i < 60; ++i) {
        s.step();
        brickTouches += touchesOf(s.world, brick, plate);
        plateTouches += touchesOf(s.world, plate, brick);
    }
    EXPECT_EQ(brickTouches, 1);
    EXPECT_EQ(plateTouches, 0);  // the plate has no listeners

    // Lifted apart and dropped again: a new touch, reported in both
    // directions now that both listen.
    plate->setOwner(&plateOwner);
    brick->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 1.2f, 0)));
    brickTouches = plateTouches = 0;
    for (int i = 0; i < 60; ++i) {
        s.step();
        brickTouches += touchesOf(s.world, brick, plate);
        plateTouches += touchesOf(s.world, plate, brick);
    }
    EXPECT_EQ(brickTouches, 1);
    EXPECT_EQ(plateTouches, 1);
    brick->setOwner(nullptr);
    plate->setOwner(nullptr);
}

TEST(Scene, BallsRollAndRestToo) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* ball = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 4, 0), false, Geometry::BALL);
    Primitive* other = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0.3f, 7, 0), false, Geometry::BALL);
    ASSERT_GT(s.stepUntilAsleep(600), 0);
    EXPECT_NEAR(ball->getCoordinateFrame().translation.y, 1.5f, 0.05f);
    EXPECT_NEAR(other->getCoordinateFrame().translation.y, 1.5f, 0.05f);  // rolled off the first
    EXPECT_GT((other->getCoordinateFrame().translation - ball->getCoordinateFrame().translation).length(), 1.9f);
}

namespace {

// A fixed linear congruential sequence, so that every run builds the same
// scene.
struct Lcg {
    std::uint32_t state;
    float next(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * float(state >> 8) * (1.0f / 16777216.0f);
    }
};

// Bricks of assorted sizes thrown together into one overlapping pile over a
// few joined pairs, stepped for two seconds; answers every brick's frame.
std::vector<V3D::CoordinateFrame> jumbledPile() {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Lcg lcg{7};
    std::vector<Primitive*> bricks;
    for (int i = 0; i < 48; ++i) {
        const V3D::Vector3 size(lcg.next(1, 5), lcg.next(0.4f, 2.4f), lcg.next(1, 4));
        const V3D::Vector3 at(lcg.next(-4, 4), lcg.next(1.5f, 9), lcg.next(-4, 4));
        const V3D::Vector3 axis(lcg.next(-1, 1), lcg.next(-1, 1), lcg.next(0.1f, 1));
        Primitive* p = s.add(size, at);
        p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis.direction(), lcg.next(0, 3)), at));
        bricks.push_back(p);
    }
    for (int i = 0; i + 1 < 12; i += 2)
        s.join(Joint::WELD_JOINT, bricks[i], bricks[i + 1]);
    s.step(60);
    std::vector<V3D::CoordinateFrame> frames;
    for (Primitive* p : bricks)
        frames.push_back(p->getCoordinateFrame());
    return frames;
}

}  // namespace

TEST(Scene, AJumbledPileEndsTheSameWhereverItsObjectsLie) {
    const std::vector<V3D::CoordinateFrame> first = jumbledPile();
    // Blocks of assorted sizes, every other one freed again, so that the
    // second pile's objects land at other addresses.
    Lcg lcg{11};
    std::vector<std::unique_ptr<char[]>> held;
    for (int i = 0; i < 4000; ++i) {
        std::unique_ptr<char[]> block(new char[std::size_t(lcg.next(8, 600))]);
        if (i % 2)
            held.push_back(std::move(block));
    }
    const std::vector<V3D::CoordinateFrame> second = jumbledPile();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Bit for bit: no tolerance.
        EXPECT_EQ(0, std::memcmp(&first[i].translation, &second[i].translation, sizeof(V3D::Vector3))) << i;
        EXPECT_EQ(0, std::memcmp(&first[i].rotation, &second[i].rotation, sizeof(V3D::Matrix3))) << i;
    }
}

// A brick sliding at 40 studs/s into a heap of bricks that start overlapping
// on a 1-stud plate: bricks tip over edges onto their sides while the heap
// pushes them down. A block contact measures the corners of the face that
// is turned to the plate now, so no brick sinks into the plate (a brick's
// centre stays 0.5 above the plate's top whatever side it lies on). The
// heaps come from a fixed sequence; a brick of one of these twenty sank
// before.
TEST(Scene, BricksTippingInAHeapStayOnThePlate) {
    std::uint32_t seed = 1;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0xffffu) / 65535.0f;
    };
    for (int heap = 0; heap < 20; ++heap) {
        test::Scene s;
        s.plate();
        for (int i = 0; i < 8; ++i) {
            const float x = 2 + 3 * next(), y = 1.1f + 2 * next(), z = 2 * next() - 1, turn = 3 * next();
            Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(x, y, z));
            p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), turn),
                                                       p->getCoordinateFrame().translation));
        }
        Primitive* slider = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-2, 1.24f, 0.2f));
        slider->setVelocity(V3D::Vector3(40, 0, 0), V3D::Vector3());
        float lowest = 1e9f;
        for (int k = 0; k < 480; ++k) {
            s.kernelStep();
            for (std::size_t i = 1; i < s.parts.size(); ++i) {
                const V3D::Vector3 at = s.parts[i]->getCoordinateFrame().translation;
                // A brick thrown off the plate's edge falls freely.
                if (std::fabs(at.x) < 31.0f && std::fabs(at.z) < 31.0f)
                    lowest = std::min(lowest, at.y);
            }
        }
        EXPECT_GT(lowest, 1.0f) << "heap " << heap;
    }
}

// Bricks thrown down flat onto anchored plates much faster than they fall:
// between two looks of the contacts they would be past the plate. They stay
// on it, and come to rest on its top face as a brick that lands slowly does
// (the springs' rest depth is 0.01), not inside it.
TEST(Scene, FastBricksLandOnAnchoredPlatesAndRestOnTop) {
    struct Case {
        float thickness, speed;
    } cases[] = {{1.0f, 300}, {1.0f, 500}, {1.0f, 1500}, {0.4f, 196},  {0.4f, 342},
                 {1.0f, 442}, {1.0f, 600}, {1.0f, 767},  {0.4f, 1500}, {1.0f, 5000}};
    for (const Case& c : cases) {
        test::Scene s;
        s.add(V3D::Vector3(64, c.thickness, 64), V3D::Vector3(), true);
        Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0.3f, 12, -0.2f));
        brick->setVelocity(V3D::Vector3(0, -c.speed, 0), V3D::Vector3());
        ASSERT_GT(s.stepUntilAsleep(), 0) << c.speed << " studs/s onto " << c.thickness;
        const float bottom = brick->getCoordinateFrame().translation.y - 0.6f;
        EXPECT_NEAR(bottom, 0.5f * c.thickness, 0.01f) << c.speed << " studs/s onto " << c.thickness;
    }
}

// Parts that start deep inside another are pushed out by their contact as
// its reference depth relaxes, slowly enough to look still: they stay awake
// until the overlap is resolved instead of sleeping inside the other part.
TEST(Scene, APartStartedInsideAnotherSleepsOnlyOnceOutOfIt) {
    struct Case {
        const char* name;
        float overlap;
        bool onBrick;
    } cases[] = {{"0.4 into the plate", 0.4f, false},
                 {"0.2 into the plate", 0.2f, false},
                 {"0.5 into a resting brick", 0.5f, true}};
    for (const Case& c : cases) {
        test::Scene s;
        s.plate();
        Primitive* lower = nullptr;
        if (c.onBrick) {
            lower = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
            ASSERT_GT(s.stepUntilAsleep(), 0) << c.name;
        }
        auto topBelow = [lower] { return lower ? lower->getCoordinateFrame().translation.y + 0.6f : 0.5f; };
        Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, topBelow() + 0.6f - c.overlap, 0));
        ASSERT_GT(s.stepUntilAsleep(), 0) << c.name;
        const float top = topBelow();
        const float bottom = brick->getCoordinateFrame().translation.y - 0.6f;
        EXPECT_GT(bottom, top - 0.015f) << c.name;
        EXPECT_LT(bottom, top + 0.01f) << c.name;
    }
}

namespace {

// Kinetic plus gravitational energy of the scene's free parts (the springs'
// energy is left out: they start unloaded, so the sum never rises above its
// start unless a contact makes energy).
double energyOf(test::Scene& s) {
    double e = 0.0;
    for (auto& p : s.parts) {
        if (p->getAnchor())
            continue;
        Body* b = p->getBody();
        const PV& pv = b->getPV();
        const V3D::Vector3 w = pv.coordinateFrame.rotation.transpose() * pv.velocity.angular;
        const V3D::Vector3 iw = b->getMoment() * w;
        const double m = b->getMass();
        e += 0.5 * m * pv.velocity.linear.dot(pv.velocity.linear) + 0.5 * w.dot(iw) +
             m * 9.81 * 20.0 * pv.coordinateFrame.translation.y;
    }
    return e;
}

}  // namespace

// A brick thrown down at 25 studs/s, tilted and turned, onto the end of a
// brick lying on the plate: its bottom edge meets the lower brick's top end
// edge, and the contact measures the edge crossings along the lower brick's
// end face. Those springs flung both bricks sideways at about 24 studs/s,
// with far more energy than the throw brought.
TEST(Scene, ABrickThrownOntoABrickEndGainsNoEnergy) {
    const V3D::Matrix3 tilt = V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 0.5f);
    const V3D::Matrix3 turn = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.4f);
    const V3D::Matrix3 orientations[] = {turn * tilt, tilt * turn};
    for (const V3D::Matrix3& orientation : orientations) {
        test::Scene s;
        s.plate();
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
        Primitive* thrown = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4, 4, 0));
        thrown->setCoordinateFrame(V3D::CoordinateFrame(orientation, V3D::Vector3(4, 4, 0)));
        thrown->setVelocity(V3D::Vector3(0, -25, 0), V3D::Vector3());
        const double start = energyOf(s);
        const double thrownEnergy = 0.5 * thrown->getBody()->getMass() * 25.0 * 25.0;
        double peak = start;
        int peakStep = 0;
        for (int k = 1; k <= 120; ++k) {
            s.kernelStep();
            const double e = energyOf(s);
            if (e > peak) {
                peak = e;
                peakStep = k;
            }
        }
        EXPECT_LE(peak - start, 0.01 * thrownEnergy) << "at kernel step " << peakStep;
    }
}

// 200 bricks turned every way, apart on a lattice of 7 x 7 columns 5 studs
// apart (the top layer 23 studs up), dropped together onto the 64-stud
// plate. Bricks landing on the ones below knock them aside, yet the heap
// never holds more energy (kinetic and gravitational) than in the 8 kernel
// steps before: a contact's spring gives back only what it took. The
// farthest brick of such a heap ends 25 to 30 studs from the middle on most
// turns of the sequence, short of the plate's edge at 32 (on about one turn
// in ten a brick knocked aside ends past 32 even on a wider plate; those
// turns are left out). With an edge crossing pushing along the face normal
// the first heap threw a brick over the edge.
TEST(Scene, AHeapDroppedFromALatticeGainsNoEnergyAndKeepsItsBricksOnThePlate) {
    for (std::uint32_t seed : {1u, 3u}) {
        test::Scene s;
        s.plate();
        Lcg lcg{seed};
        for (int i = 0; i < 200; ++i) {
            const int layer = i / 49, cell = i % 49;
            const V3D::Vector3 at(5.0f * float(cell % 7 - 3), 3.0f + 5.0f * float(layer), 5.0f * float(cell / 7 - 3));
            const V3D::Vector3 axis(lcg.next(-1, 1), lcg.next(-1, 1), lcg.next(0.1f, 1));
            Primitive* p = s.add(V3D::Vector3(4, 1.2f, 2), at);
            p->setCoordinateFrame(
                V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis.direction(), lcg.next(0, 3)), at));
        }
        // A contact's spring gives back within a few kernel steps what it
        // took: the energy is measured against its highest of the last 8.
        double recent[8];
        std::fill(recent, recent + 8, energyOf(s));
        double rise = 0.0;
        int riseStep = 0;
        for (int k = 1; k <= 3 * 240; ++k) {
            s.kernelStep();
            const double e = energyOf(s);
            const double gain = e - *std::max_element(recent, recent + 8);
            if (gain > rise) {
                rise = gain;
                riseStep = k;
            }
            recent[k % 8] = e;
        }
        EXPECT_LT(rise, 1.0) << "heap " << seed << " at kernel step " << riseStep;
        for (std::size_t i = 1; i < s.parts.size(); ++i) {
            const V3D::Vector3 at = s.parts[i]->getCoordinateFrame().translation;
            EXPECT_TRUE(std::fabs(at.x) < 32.0f && std::fabs(at.z) < 32.0f && at.y > 0.5f)
                << "heap " << seed << " brick " << i << " at " << at.x << ", " << at.y << ", " << at.z;
        }
    }
}
