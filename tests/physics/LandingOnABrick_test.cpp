// A character-sized figure dropped from 90 studs (188 studs a second at the
// landing) onto a brick resting on a plate, as a character spawned 100 studs
// up falls onto the sample place's brick. The contacts are elastic: the
// figure bounces back up and the brick, squeezed between the figure and the
// plate, is thrown some ten studs up (off centre also sideways). The
// landing makes no energy: afterwards the scene keeps no more than the
// elastic springs' share of what it had, and the plate holds the brick.
#include "physics/PhysicsScene.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/PV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

// Torso, head, arms and legs of a character's sizes, the feet at `feet`: the
// head welded on, the limbs on motor joints.
Primitive* landingFigure(Scene& s, const V3D::Vector3& feet) {
    Primitive* torso = s.add(V3D::Vector3(2, 2, 1), feet + V3D::Vector3(0, 3, 0));
    s.join(Joint::WELD_JOINT, torso, s.add(V3D::Vector3(2, 1, 1), feet + V3D::Vector3(0, 4.5f, 0)));
    const V3D::Vector3 limbs[] = {{-1.5f, 3, 0}, {1.5f, 3, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}};
    for (const V3D::Vector3& at : limbs)
        s.join(Joint::MOTOR_JOINT, torso, s.add(V3D::Vector3(1, 2, 1), feet + at));
    return torso;
}

// Kinetic and gravitational energy of the loose parts.
double looseEnergyOf(Scene& s) {
    double e = 0.0;
    for (auto& p : s.parts) {
        if (p->getAnchor())
            continue;
        Body* b = p->getBody();
        const PV& pv = b->getPV();
        const V3D::Vector3 w = pv.coordinateFrame.rotation.transpose() * pv.velocity.angular;
        const double m = b->getMass();
        e += 0.5 * m * pv.velocity.linear.dot(pv.velocity.linear) + 0.5 * w.dot(b->getMoment() * w) +
             m * 196.2 * pv.coordinateFrame.translation.y;
    }
    return e;
}

}  // namespace

TEST(LandingOnABrick, TheLandingMakesNoEnergyAndThePlateHoldsTheBrick) {
    // The figure's centre over the brick's, and half a stud aside as a
    // spawned character stands.
    for (const float aside : {0.0f, -0.5f}) {
        Scene s;
        s.add(V3D::Vector3(64, 1.2f, 64), V3D::Vector3(0, -0.6f, 0), true);
        Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 0.6f, 0));
        ASSERT_GT(s.stepUntilAsleep(), 0);
        // Its feet just above the brick, as fast as after a fall of 90 studs.
        landingFigure(s, V3D::Vector3(0, 1.3f, aside));
        const V3D::Vector3 landing(0, -std::sqrt(2.0f * 196.2f * 90.0f), 0);
        for (auto& p : s.parts)
            if (!p->getAnchor() && p.get() != brick)
                p->setVelocity(landing, V3D::Vector3());
        const double start = looseEnergyOf(s);
        double peak = start;
        float lowest = brick->getCoordinateFrame().translation.y;
        for (int k = 1; k <= 240; ++k) {
            s.kernelStep();
            peak = std::max(peak, looseEnergyOf(s));
            lowest = std::min(lowest, brick->getCoordinateFrame().translation.y);
            if (k == 30)
                EXPECT_LT(looseEnergyOf(s), 0.6 * start) << aside << ": the springs give back 0.57 of what they take";
        }
        EXPECT_LE(peak, start * (1.0 + 1e-4)) << aside;
        // Pressed into the plate (its top at 0) by no more than a tenth of
        // its thickness, never through it.
        EXPECT_GT(lowest, 0.48f) << aside;
    }
}
