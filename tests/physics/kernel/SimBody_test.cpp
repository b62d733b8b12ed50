#include "physics/kernel/SimBody.h"

#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "V3D/Matrix3.h"

#include "physics/FloatBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace VNT;

namespace {

using test::bitsOf;

// Every float of the integration state, bit for bit.
void expectSameState(const SimBody& a, const SimBody& b, const char* name) {
    const float* fa[] = {&a.pv.coordinateFrame.rotation[0][0],
                         &a.pv.coordinateFrame.translation.x,
                         &a.pv.velocity.linear.x,
                         &a.pv.velocity.angular.x,
                         &a.angularMomentum.x,
                         &a.force.x,
                         &a.torque.x,
                         &a.impulse.x,
                         &a.angularImpulse.x};
    const float* fb[] = {&b.pv.coordinateFrame.rotation[0][0],
                         &b.pv.coordinateFrame.translation.x,
                         &b.pv.velocity.linear.x,
                         &b.pv.velocity.angular.x,
                         &b.angularMomentum.x,
                         &b.force.x,
                         &b.torque.x,
                         &b.impulse.x,
                         &b.angularImpulse.x};
    const int counts[] = {9, 3, 3, 3, 3, 3, 3, 3, 3};
    for (int f = 0; f < 9; ++f)
        for (int k = 0; k < counts[f]; ++k)
            EXPECT_EQ(bitsOf(fa[f][k]), bitsOf(fb[f][k])) << name << ": field " << f << "[" << k << "]";
    const float qa[] = {a.orientation.x, a.orientation.y, a.orientation.z, a.orientation.w};
    const float qb[] = {b.orientation.x, b.orientation.y, b.orientation.z, b.orientation.w};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(bitsOf(qa[k]), bitsOf(qb[k])) << name << ": orientation[" << k << "]";
}

struct Case {
    const char* name;
    float mass;
    V3D::Vector3 moment;
    V3D::Vector3 linear, angular;
    V3D::Vector3 force, torque, impulse, angularImpulse;
};

// Bodies at rest, spinning fast about a tilted axis, pushed and struck,
// massless.
const Case kCases[] = {
    {"resting", 9.6f, V3D::Vector3(4.3f, 16.0f, 14.0f), {}, {}, {}, {}, {}, {}},
    {"spinning", 2.0f, V3D::Vector3(1, 2, 3), V3D::Vector3(1, -2, 3), V3D::Vector3(40, -25, 60), {}, {}, {}, {}},
    {"pushed", 9.6f, V3D::Vector3(4.3f, 16.0f, 14.0f), V3D::Vector3(0, -3, 0), V3D::Vector3(0.1f, 0, 0),
     V3D::Vector3(120, 2000, -50), V3D::Vector3(30, -70, 5), V3D::Vector3(0.5f, 0, 0), V3D::Vector3(0, 0.25f, 0)},
    {"massless",
     0.0f,
     V3D::Vector3(0, 0, 0),
     V3D::Vector3(1, 1, 1),
     V3D::Vector3(0, 3, 0),
     V3D::Vector3(5, 5, 5),
     V3D::Vector3(1, 1, 1),
     {},
     {}},
};

// Bodies pushed out to motion that is no longer finite: NaNs of either sign
// in the force and the angular impulse, infinities of both signs in the
// torque, and an infinite velocity pushed back by an infinite force.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const Case kNotFinite[] = {
    {"NaN force", 9.6f, V3D::Vector3(4.3f, 16.0f, 14.0f), {}, {}, V3D::Vector3(-kNaN, kNaN, 5), {}, {}, {}},
    {"NaN impulse",
     2.0f,
     V3D::Vector3(1, 2, 3),
     V3D::Vector3(1, -2, 3),
     V3D::Vector3(40, -25, 60),
     {},
     {},
     {},
     V3D::Vector3(0, -kNaN, 0)},
    {"infinite torque",
     9.6f,
     V3D::Vector3(4.3f, 16.0f, 14.0f),
     {},
     V3D::Vector3(0.1f, 0, 0),
     {},
     V3D::Vector3(kInf, -kInf, 0),
     {},
     {}},
    {"infinite velocity",
     9.6f,
     V3D::Vector3(4.3f, 16.0f, 14.0f),
     V3D::Vector3(kInf, 0, 0),
     {},
     V3D::Vector3(-kInf, 0, 0),
     {},
     {},
     {}},
};

// Every float of the state that step writes, and of the PV, either is a
// number or is the one quiet NaN.
void expectOneNaN(const float* floats, int count, const std::string& name) {
    for (int k = 0; k < count; ++k)
        if (floats[k] != floats[k])
            EXPECT_EQ(bitsOf(floats[k]), bitsOf(kNaN)) << name << ": float " << k;
}

// `lanes` bodies (the cases in turn, each turned its own way) stepped
// side by side by `stepSide` give what each gives alone with step, over many
// substeps; so do the PVs that stepSide writes for them.
void expectSideBySideMatchesStep(int lanes, const std::function<void(SimBody* const*, PV* const*)>& stepSide,
                                 const Case (&cases)[4] = kCases) {
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<SimBody> alone;
    std::vector<SimBody*> side;
    std::vector<PV> pvs(static_cast<std::size_t>(lanes));
    std::vector<PV*> pvOut;
    for (int l = 0; l < lanes; ++l) {
        const Case& c = cases[l % 4];
        bodies.push_back(std::make_unique<Body>());
        Body& b = *bodies.back();
        b.setMass(c.mass);
        b.setMoment(V3D::Matrix3::fromDiagonal(c.moment));
        const V3D::Matrix3 turn = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0.3f, 1, 0.2f).direction(), 0.7f * l);
        b.setPV(PV(V3D::CoordinateFrame(turn, V3D::Vector3(float(l), 2, -1)), Velocity(c.linear, c.angular)));
        SimBody* s = b.getSimBody();
        s->dt = kKernelSubstepDt;
        s->resetForces();
        side.push_back(s);
        alone.push_back(SimBody(nullptr));
        pvOut.push_back(&pvs[static_cast<std::size_t>(l)]);
    }
    for (int substep = 0; substep < 200; ++substep) {
        for (int l = 0; l < lanes; ++l) {
            const Case& c = cases[l % 4];
            side[l]->force += c.force;
            side[l]->torque += c.torque;
            side[l]->impulse = substep % 50 == 0 ? c.impulse : V3D::Vector3();
            side[l]->angularImpulse = substep % 50 == 0 ? c.angularImpulse : V3D::Vector3();
            alone[l] = *side[l];
            alone[l].step();
        }
        stepSide(side.data(), pvOut.data());
        for (int l = 0; l < lanes; ++l) {
            const std::string name = std::to_string(lanes) + " lanes, lane " + std::to_string(l) + " " +
                                     cases[l % 4].name + ", substep " + std::to_string(substep);
            expectSameState(alone[l], *side[l], name.c_str());
            const float* a = &alone[l].pv.coordinateFrame.rotation[0][0];
            const float* b = &pvs[static_cast<std::size_t>(l)].coordinateFrame.rotation[0][0];
            for (int k = 0; k < 18; ++k)
                EXPECT_EQ(bitsOf(a[k]), bitsOf(b[k])) << name << ": pv float " << k;
            expectOneNaN(&side[l]->pv.coordinateFrame.rotation[0][0], SimBody::kSteppedFloats, name);
            expectOneNaN(b, SimBody::kPVFloats, name + ", pv");
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace

// Four bodies side by side, and eight where the processor has AVX.
TEST(SimBody, SideBySideStepsMatchStepBitForBit) {
    expectSideBySideMatchesStep(4, [](SimBody* const* b, PV* const* pv) { SimBody::stepFour(b, pv); });
    if (!LaneWidth::eightAvailable()) {
        std::cout << "[ SKIPPED  ] eight bodies side by side: this processor has no AVX\n";
        return;
    }
    expectSideBySideMatchesStep(8, [](SimBody* const* b, PV* const* pv) { SimBody::stepEight(b, pv); });
}

// A part whose motion is no longer finite holds NaNs whose sign bits would
// follow the operand order of whichever step made them, and the kernel
// steps a body alone, four or eight wide by where its helper threads' chunks
// end: every step leaves the one quiet NaN, so such a part reads the same on
// any thread count and lane width.
TEST(SimBody, MotionNoLongerFiniteComesOutTheSameOnEveryPath) {
    const auto four = [](SimBody* const* b, PV* const* pv) { SimBody::stepFour(b, pv); };
    expectSideBySideMatchesStep(4, four, kNotFinite);
    if (!LaneWidth::eightAvailable()) {
        std::cout << "[ SKIPPED  ] eight bodies side by side: this processor has no AVX\n";
        return;
    }
    const auto eight = [](SimBody* const* b, PV* const* pv) { SimBody::stepEight(b, pv); };
    expectSideBySideMatchesStep(8, eight, kNotFinite);
}
