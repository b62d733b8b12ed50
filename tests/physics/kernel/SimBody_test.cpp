#include "physics/kernel/SimBody.h"

#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "V3D/Matrix3.h"

#include "physics/FloatBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

using namespace VNT;

namespace {

using test::bitsOf;

// Every float of the integration state, bit for bit.
void expectSameState(const SimBody& a, const SimBody& b, const char* name) {
    const float* fa[] = {&a.pv.coordinateFrame.rotation[0][0], &a.pv.coordinateFrame.translation.x,
                         &a.pv.velocity.linear.x, &a.pv.velocity.angular.x, &a.angularMomentum.x, &a.force.x,
                         &a.torque.x, &a.impulse.x, &a.angularImpulse.x};
    const float* fb[] = {&b.pv.coordinateFrame.rotation[0][0], &b.pv.coordinateFrame.translation.x,
                         &b.pv.velocity.linear.x, &b.pv.velocity.angular.x, &b.angularMomentum.x, &b.force.x,
                         &b.torque.x, &b.impulse.x, &b.angularImpulse.x};
    const int counts[] = {9, 3, 3, 3, 3, 3, 3, 3, 3};
    for (int f = 0; f < 9; ++f)
        for (int k = 0; k < counts[f]; ++k)
            EXPECT_EQ(bitsOf(fa[f][k]), bitsOf(fb[f][k])) << name << ": field " << f << "[" << k << "]";
    const float qa[] = {a.orientation.x, a.orientation.y, a.orientation.z, a.orientation.w};
    const float qb[] = {b.orientation.x, b.orientation.y, b.orientation.z, b.orientation.w};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(bitsOf(qa[k]), bitsOf(qb[k])) << name << ": orientation[" << k << "]";
}

}  // namespace

// Four bodies side by side give what each gives alone, over many substeps:
// resting, spinning fast about a tilted axis, pushed and struck, massless.
TEST(SimBody, StepFourMatchesStepBitForBit) {
    struct Case {
        const char* name;
        float mass;
        V3D::Vector3 moment;
        V3D::Vector3 linear, angular;
        V3D::Vector3 force, torque, impulse, angularImpulse;
    } cases[] = {
        {"resting", 9.6f, V3D::Vector3(4.3f, 16.0f, 14.0f), {}, {}, {}, {}, {}, {}},
        {"spinning", 2.0f, V3D::Vector3(1, 2, 3), V3D::Vector3(1, -2, 3), V3D::Vector3(40, -25, 60), {}, {}, {}, {}},
        {"pushed", 9.6f, V3D::Vector3(4.3f, 16.0f, 14.0f), V3D::Vector3(0, -3, 0), V3D::Vector3(0.1f, 0, 0),
         V3D::Vector3(120, 2000, -50), V3D::Vector3(30, -70, 5), V3D::Vector3(0.5f, 0, 0),
         V3D::Vector3(0, 0.25f, 0)},
        {"massless", 0.0f, V3D::Vector3(0, 0, 0), V3D::Vector3(1, 1, 1), V3D::Vector3(0, 3, 0),
         V3D::Vector3(5, 5, 5), V3D::Vector3(1, 1, 1), {}, {}},
    };
    std::unique_ptr<Body> bodies[4];
    SimBody alone[4] = {SimBody(nullptr), SimBody(nullptr), SimBody(nullptr), SimBody(nullptr)};
    SimBody* four[4];
    for (int l = 0; l < 4; ++l) {
        const Case& c = cases[l];
        bodies[l] = std::make_unique<Body>();
        Body& b = *bodies[l];
        b.setMass(c.mass);
        b.setMoment(V3D::Matrix3::fromDiagonal(c.moment));
        const V3D::Matrix3 turn = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0.3f, 1, 0.2f).direction(), 0.7f * l);
        b.setPV(PV(V3D::CoordinateFrame(turn, V3D::Vector3(float(l), 2, -1)), Velocity(c.linear, c.angular)));
        SimBody* s = b.getSimBody();
        s->dt = kKernelSubstepDt;
        s->resetForces();
        four[l] = s;
    }
    for (int substep = 0; substep < 200; ++substep) {
        for (int l = 0; l < 4; ++l) {
            const Case& c = cases[l];
            four[l]->force += c.force;
            four[l]->torque += c.torque;
            four[l]->impulse = substep % 50 == 0 ? c.impulse : V3D::Vector3();
            four[l]->angularImpulse = substep % 50 == 0 ? c.angularImpulse : V3D::Vector3();
            alone[l] = *four[l];
            alone[l].step();
        }
        SimBody::stepFour(four);
        for (int l = 0; l < 4; ++l)
            expectSameState(alone[l], *four[l], cases[l].name);
        if (HasFailure())
            return;
    }
}
