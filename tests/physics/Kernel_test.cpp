/*
 * Drives the kernel directly with bodies, points and connectors, and checks what one step computes
 * and how its lists are kept. One `step` runs 19 substeps of 1/4560 second, which makes 1/240
 * second. Whatever a test inserts it takes out again, since the locals declared after the kernel
 * are destroyed before it.
 */
#include "physics/Body.h"
#include "physics/Connector.h"
#include "physics/Kernel.h"
#include "physics/Point.h"
#include "physics/SimBody.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;

namespace {
// Records how often the kernel asks for its force and with which throttling flag; `throttle`
// decides whether it may be skipped.
struct CountingConnector : Connector {
    bool throttle = true;
    int calls = 0;
    bool lastThrottling = false;
    void computeForce(float, bool throttling) override {
        ++calls;
        lastThrottling = throttling;
    }
    bool canThrottle() const override { return throttle; }
};
}  // namespace

TEST(Kernel, ThrottledStepComputesOnlyWhatMayNotBeSkipped) {
    Kernel k(nullptr);
    CountingConnector skippable, required, realTime;
    required.throttle = false;
    k.insertConnector(&skippable);
    k.insertConnector(&required);
    k.insertRealTimeConnector(&realTime);
    k.step(0, 0, true, false);
    EXPECT_EQ(skippable.calls, 0);
    EXPECT_EQ(required.calls, 19);
    EXPECT_TRUE(required.lastThrottling);
    // A real-time connector runs in each substep even though its `canThrottle` answers true, and
    // it is not in the throttled count below.
    EXPECT_EQ(realTime.calls, 19);
    EXPECT_TRUE(realTime.lastThrottling);
    EXPECT_EQ(k.getNumThrottledConnectors(), 1);
    k.removeConnector(&skippable);
    EXPECT_EQ(k.getNumThrottledConnectors(), 0);
    // Removal closes the gap, so `required` moves from the second slot to index 0.
    EXPECT_EQ(required.kernelIndex, 0);
    k.removeConnector(&required);
    k.removeRealTimeConnector(&realTime);
}

TEST(Kernel, SharedPoints) {
    Kernel k(nullptr);
    Body b;
    Point* p = k.newPoint(&b, V3D::Vector3(1, 2, 3));
    EXPECT_EQ(k.newPoint(&b, V3D::Vector3(1, 2, 3)), p);
    EXPECT_EQ(p->refCount, 2);
    // The body is part of the key: equal coordinates without a body make a second point.
    EXPECT_NE(k.newPoint(nullptr, V3D::Vector3(1, 2, 3)), p);
    k.releasePoint(p);
    EXPECT_EQ(k.getNumPoints(), 2);
    k.releasePoint(p);
    EXPECT_EQ(k.getNumPoints(), 1);
    k.releasePoint(nullptr);
}

TEST(Kernel, Figures) {
    Kernel k(nullptr);
    EXPECT_EQ(k.getSolverIterations(), 2);
    Body bodies[3];
    CountingConnector connectors[10];
    for (Body& b : bodies)
        k.insertBody(&b);
    for (CountingConnector& c : connectors)
        k.insertConnector(&c);
    // Six for each body and one for each connector: 3 * 6 + 10 = 28.
    EXPECT_EQ(k.getMatrixSize(), 28);
    EXPECT_EQ(bodies[1].getSimBody()->dt, 1.0f / 4560.0f);
    k.removeBody(&bodies[1]);
    EXPECT_EQ(bodies[1].getSimBody()->dt, 0.0f);
    // The last body fills the freed slot 1, so its index must be rewritten.
    EXPECT_EQ(bodies[2].kernelIndex, 1);
    for (CountingConnector& c : connectors)
        k.removeConnector(&c);
    k.removeBody(&bodies[0]);
    k.removeBody(&bodies[2]);
}

TEST(Kernel, FunnyPhysicsMovesEveryEighthStepOnly) {
    Kernel k(nullptr);
    Body b;
    b.setMass(1.0f);
    k.insertBody(&b);
    k.step(240, 30, false, true);
    // Step 240 is a multiple of 8 and moves the frame directly; 241 is not, and the velocity stays
    // zero throughout.
    EXPECT_NEAR(b.getCoordinateFrame().translation.y, 0.4f, 1e-6);
    EXPECT_NEAR(std::atan2(b.getCoordinateFrame().rotation[0][2], b.getCoordinateFrame().rotation[0][0]), 0.01f, 1e-5);
    k.step(241, 30, false, true);
    EXPECT_NEAR(b.getCoordinateFrame().translation.y, 0.4f, 1e-6);
    EXPECT_EQ(b.getPV().velocity.linear, V3D::Vector3());
    k.removeBody(&b);
}
