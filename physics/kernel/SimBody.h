// Integration state of a root body, kept at the centre of mass of its tree.
#pragma once

#include "physics/kernel/BodyPool.h"
#include "physics/kernel/LaneWidth.h"
#include "physics/kernel/PV.h"
#include "V3D/Quat.h"
#include "V3D/Vector3.h"

namespace VNT {

class Body;

class SimBody {
public:
    explicit SimBody(Body* body) : body(body) {}

    // Every body comes from BodyPool, side by side with the others.
    static void* operator new(std::size_t size) { return BodyPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) { BodyPool::release(block, size); }

    void refresh();
    void resetForces();
    // Inline: every contact connector adds its force through it in every substep.
    void accumulateForceAtPoint(const V3D::Vector3& f, const V3D::Vector3& worldPoint) {
        if (dirty)
            refresh();
        force += f;
        torque += (worldPoint - pv.coordinateFrame.translation).cross(f);
    }
    void accumulateImpulseAtPoint(const V3D::Vector3& impulse, const V3D::Vector3& worldPoint);
    void step();
    // step for four bodies that are not dirty, side by side in the lanes of
    // SSE registers, with step's operations in the same order: the same
    // results bit for bit. The new pv also goes to bodyPV[l] when given.
    static void stepFour(SimBody* const* four, PV* const* bodyPV = nullptr);
    // The same for eight bodies in the lanes of AVX registers: only where
    // LaneWidth::get() is 8.
    VNT_AVX_FUNCTION static void stepEight(SimBody* const* eight, PV* const* bodyPV = nullptr);
    PV getBodyPV() const;

    // Added to the angular momentum and the velocity after every substep
    // (and to the angular velocity on the way), so they never stay exactly 0.
    static constexpr float kTiny = 1e-20f;
    // The fastest spin a body keeps, in radians per second (some 30 turns a
    // second, a turn of 0.044 radians per substep): a spin set to 1e30 left
    // a brick turning to garbage orientations in every substep. The
    // integration starts from at most this, and the kernel brings a body
    // back to it after every kernel step.
    static constexpr float kMaxAngularSpeed = 200.0f;
    // Scales the angular velocity down to kMaxAngularSpeed when it is
    // faster; a velocity that is not finite is left as it is.
    static V3D::Vector3 limitSpin(const V3D::Vector3& angular);
    // The floats of a state block that step writes (pv to the inverse
    // moments), and the same for a body's PV.
    static constexpr int kSteppedFloats = 28;
    static constexpr int kPVFloats = 18;
    // Writes the one quiet NaN over every NaN among count floats. A part
    // whose motion is no longer finite gets NaNs whose sign bits come from
    // the order of each operation's operands, which the scalar, four-wide
    // and eight-wide steps do not share (nor the thread counts, which choose
    // among them by where their chunks end): its state must read the same
    // on every path.
    static void settleNaNs(float* floats, int count);

    // The floats of the state in the order stepFour reads and writes them,
    // four at a time: pv (0 to 17), orientation (18), angular momentum (22),
    // inverse moments (25), inverse mass, gravity force and dt (28 to 30),
    // force (32), torque (36), impulse (40), angular impulse (43).
    Body* body;
    bool dirty = true;
    PV pv;
    V3D::Quat orientation;
    V3D::Vector3 angularMomentum;
    V3D::Vector3 invMomentDiagonal;
    float invMass = 0.0f;
    float gravityForce = 0.0f;
    float dt = 0.0f;
    float dtSpare = 0.0f;
    // The force and torque sums are followed by a spare float each: the
    // kernel adds to them four floats at a time (adding -0 to the spare).
    V3D::Vector3 force;
    float forceSpare = 0.0f;
    V3D::Vector3 torque;
    float torqueSpare = 0.0f;
    V3D::Vector3 impulse;
    V3D::Vector3 angularImpulse;
};

}  // namespace VNT
