#include "physics/kernel/SimBody.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/FourLanes.h"
#include "physics/kernel/MassProperties.h"
#include "V3D/Math.h"

#include <cmath>
#include <cstddef>

#include <emmintrin.h>

namespace VNT {

namespace {

// Gravity in studs per second squared: 9.81 m/s² at 20 studs per metre.
const float kGravity = -9.81f * 20.0f;
const float kTiny = 1e-20f;

V3D::Vector3 comOffset(const Body* body) {
    return body->getMassProperties() ? body->getMassProperties()->getCenterOfMass() : V3D::Vector3();
}

float reciprocalOrZero(float v) {
    // A massless body or axis stays put under forces instead of feeding
    // infinities into the integration.
    return v != 0.0f ? 1.0f / v : 0.0f;
}

V3D::Quat normalised(const V3D::Quat& q) {
    const float n = std::sqrt(q.dot(q));
    return n > 0.0f ? q * (1.0f / n) : V3D::Quat();
}

}  // namespace

void SimBody::refresh() {
    if (!dirty)
        return;
    const PV& bodyPV = body->getPV();
    pv = bodyPV.compose(V3D::CoordinateFrame(comOffset(body)));
    orientation = normalised(V3D::Quat(pv.coordinateFrame.rotation));
    const V3D::Matrix3 m = body->getMoment();
    angularMomentum = Math::tensorToWorldSpace(m, pv.coordinateFrame.rotation) * pv.velocity.angular;
    const float mass = body->getMass();
    invMass = reciprocalOrZero(mass);
    invMomentDiagonal = V3D::Vector3(reciprocalOrZero(m[0][0]), reciprocalOrZero(m[1][1]), reciprocalOrZero(m[2][2]));
    gravityForce = kGravity * mass;
    dirty = false;
}

void SimBody::resetForces() {
    refresh();
    force = V3D::Vector3(0.0f, gravityForce, 0.0f);
    torque = V3D::Vector3();
    impulse = V3D::Vector3();
    angularImpulse = V3D::Vector3();
}

void SimBody::accumulateImpulseAtPoint(const V3D::Vector3& i, const V3D::Vector3& worldPoint) {
    refresh();
    impulse += i;
    angularImpulse += (worldPoint - pv.coordinateFrame.translation).cross(i);
}

void SimBody::step() {
    refresh();
    angularMomentum = angularMomentum * 0.9998f;
    angularMomentum += torque * dt + angularImpulse;

    V3D::Matrix3& r = pv.coordinateFrame.rotation;
    const V3D::Vector3 omega = r * (invMomentDiagonal * (r.transpose() * angularMomentum));
    V3D::Vector3& w = pv.velocity.angular;
    w = omega + V3D::Vector3(kTiny, kTiny, kTiny);

    // orientation += ½ dt (ω, 0) ⊗ orientation
    const V3D::Vector3 qv(orientation.x, orientation.y, orientation.z);
    const V3D::Vector3 dv = w * orientation.w + w.cross(qv);
    const float dw = -w.dot(qv);
    const float h = 0.5f * dt;
    orientation = normalised(orientation + V3D::Quat(dv.x, dv.y, dv.z, dw) * h);
    r = orientation.toRotationMatrix();

    V3D::Vector3& v = pv.velocity.linear;
    v = v + (force * dt + impulse) * invMass;
    pv.coordinateFrame.translation = pv.coordinateFrame.translation + v * dt;

    force = V3D::Vector3(0.0f, gravityForce, 0.0f);
    torque = V3D::Vector3();
    impulse = V3D::Vector3();
    angularImpulse = V3D::Vector3();

    angularMomentum += V3D::Vector3(kTiny, kTiny, kTiny);
    v += V3D::Vector3(kTiny, kTiny, kTiny);
}

namespace {

// Float k of a SimBody's state block (see SimBody.h).
enum {
    kTranslation = 9,
    kLinear = 12,
    kAngular = 15,
    kOrientation = 18,
    kMomentum = 22,
    kInvMoment = 25,
    kInvMass = 28,
    kGravityForce = 29,
    kDt = 30,
    kForce = 32,
    kTorque = 36,
    kImpulse = 40,
    kAngularImpulse = 43,
    kFloats = 46
};

float* floatsOf(SimBody* b) { return &b->pv.coordinateFrame.rotation[0][0]; }

}  // namespace

static_assert(sizeof(PV) == 18 * sizeof(float), "a PV is 18 floats");
// Offset of float k of the state block.
constexpr std::size_t at(int k) { return offsetof(SimBody, pv) + static_cast<std::size_t>(k) * sizeof(float); }
static_assert(offsetof(SimBody, orientation) == at(kOrientation) &&
                  offsetof(SimBody, angularMomentum) == at(kMomentum) &&
                  offsetof(SimBody, invMomentDiagonal) == at(kInvMoment) &&
                  offsetof(SimBody, invMass) == at(kInvMass) &&
                  offsetof(SimBody, gravityForce) == at(kGravityForce) && offsetof(SimBody, dt) == at(kDt) &&
                  offsetof(SimBody, force) == at(kForce) && offsetof(SimBody, torque) == at(kTorque) &&
                  offsetof(SimBody, impulse) == at(kImpulse) &&
                  offsetof(SimBody, angularImpulse) == at(kAngularImpulse) && sizeof(SimBody) >= at(kFloats),
              "the state block of stepFour");

void SimBody::stepFour(SimBody* const* four, PV* const* bodyPV) {
    auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
    auto sub = [](__m128 a, __m128 b) { return _mm_sub_ps(a, b); };
    auto mul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    float* f[4] = {floatsOf(four[0]), floatsOf(four[1]), floatsOf(four[2]), floatsOf(four[3])};
    // x[k]: float k of every body's block, lane l from body l. The last load
    // starts at 42 so as to stay within the block.
    __m128 x[kFloats];
    for (int c = 0; c <= 40; c += 4)
        FourLanes::load(f, c, x + c);
    {
        __m128 last[4];
        FourLanes::load(f, 42, last);
        x[44] = last[2];
        x[45] = last[3];
    }
    auto r = [&x](int i, int j) { return x[3 * i + j]; };
    const __m128 dt = x[kDt];
    const __m128 tiny = _mm_set1_ps(kTiny);
    __m128 L[3], local[3], w[3], v[3], t[3];

    // angularMomentum = angularMomentum * 0.9998 + (torque * dt + angularImpulse)
    for (int i = 0; i < 3; ++i)
        L[i] = add(mul(x[kMomentum + i], _mm_set1_ps(0.9998f)), add(mul(x[kTorque + i], dt), x[kAngularImpulse + i]));
    // omega = r * (invMomentDiagonal * (transpose(r) * angularMomentum)), rows left to right.
    for (int i = 0; i < 3; ++i)
        local[i] = mul(x[kInvMoment + i], add(add(mul(r(0, i), L[0]), mul(r(1, i), L[1])), mul(r(2, i), L[2])));
    for (int i = 0; i < 3; ++i)
        w[i] = add(add(add(mul(r(i, 0), local[0]), mul(r(i, 1), local[1])), mul(r(i, 2), local[2])), tiny);

    // orientation += ½ dt (ω, 0) ⊗ orientation, then normalised.
    const __m128 qx = x[kOrientation], qy = x[kOrientation + 1], qz = x[kOrientation + 2], qw = x[kOrientation + 3];
    const __m128 dvx = add(mul(w[0], qw), sub(mul(w[1], qz), mul(w[2], qy)));
    const __m128 dvy = add(mul(w[1], qw), sub(mul(w[2], qx), mul(w[0], qz)));
    const __m128 dvz = add(mul(w[2], qw), sub(mul(w[0], qy), mul(w[1], qx)));
    const __m128 dw = _mm_xor_ps(add(add(mul(w[0], qx), mul(w[1], qy)), mul(w[2], qz)), _mm_set1_ps(-0.0f));
    const __m128 h = mul(_mm_set1_ps(0.5f), dt);
    const __m128 sx = add(qx, mul(dvx, h)), sy = add(qy, mul(dvy, h)), sz = add(qz, mul(dvz, h)),
                 sw = add(qw, mul(dw, h));
    const __m128 norm = _mm_sqrt_ps(add(add(add(mul(sx, sx), mul(sy, sy)), mul(sz, sz)), mul(sw, sw)));
    const __m128 positive = _mm_cmpgt_ps(norm, _mm_setzero_ps());
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), norm);
    auto pick = [](__m128 mask, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    const __m128 qxn = pick(positive, mul(sx, inverse), _mm_setzero_ps());
    const __m128 qyn = pick(positive, mul(sy, inverse), _mm_setzero_ps());
    const __m128 qzn = pick(positive, mul(sz, inverse), _mm_setzero_ps());
    const __m128 qwn = pick(positive, mul(sw, inverse), _mm_set1_ps(1.0f));

    // v += (force * dt + impulse) * invMass; translation += v * dt.
    for (int i = 0; i < 3; ++i) {
        v[i] = add(x[kLinear + i], mul(add(mul(x[kForce + i], dt), x[kImpulse + i]), x[kInvMass]));
        t[i] = add(x[kTranslation + i], mul(v[i], dt));
    }

    // The new state, in block order (the inverse moments as they were).
    // Quat::toRotationMatrix, term by term.
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    __m128 out[28];
    out[0] = sub(one, mul(two, add(mul(qyn, qyn), mul(qzn, qzn))));
    out[1] = sub(mul(mul(two, qxn), qyn), mul(mul(two, qzn), qwn));
    out[2] = add(mul(mul(two, qxn), qzn), mul(mul(two, qyn), qwn));
    out[3] = add(mul(mul(two, qxn), qyn), mul(mul(two, qzn), qwn));
    out[4] = sub(one, mul(two, add(mul(qxn, qxn), mul(qzn, qzn))));
    out[5] = sub(mul(mul(two, qyn), qzn), mul(mul(two, qxn), qwn));
    out[6] = sub(mul(mul(two, qxn), qzn), mul(mul(two, qyn), qwn));
    out[7] = add(mul(mul(two, qxn), qwn), mul(mul(two, qyn), qzn));
    out[8] = sub(one, mul(two, add(mul(qxn, qxn), mul(qyn, qyn))));
    for (int i = 0; i < 3; ++i) {
        out[kTranslation + i] = t[i];
        out[kLinear + i] = add(v[i], tiny);
        out[kAngular + i] = w[i];
        out[kMomentum + i] = add(L[i], tiny);
        out[kInvMoment + i] = x[kInvMoment + i];
    }
    out[kOrientation] = qxn;
    out[kOrientation + 1] = qyn;
    out[kOrientation + 2] = qzn;
    out[kOrientation + 3] = qwn;
    for (int c = 0; c < 28; c += 4) {
        __m128 body[4] = {out[c], out[c + 1], out[c + 2], out[c + 3]};
        FourLanes::transpose(body);
        for (int l = 0; l < 4; ++l) {
            _mm_storeu_ps(f[l] + c, body[l]);
            if (!bodyPV)
                continue;
            // A body's PV is the block's first 18 floats.
            float* p = &bodyPV[l]->coordinateFrame.rotation[0][0];
            if (c < 16)
                _mm_storeu_ps(p + c, body[l]);
            else if (c == 16)
                _mm_storel_pi(reinterpret_cast<__m64*>(p + 16), body[l]);
        }
    }
    // force = (0, gravityForce, 0); torque, impulse and angular impulse 0.
    const __m128 zero = _mm_setzero_ps();
    __m128 gravity[4] = {zero, x[kGravityForce], zero, zero};
    FourLanes::transpose(gravity);
    for (int l = 0; l < 4; ++l) {
        _mm_storeu_ps(f[l] + kForce, gravity[l]);
        _mm_storeu_ps(f[l] + kTorque, zero);
        _mm_storeu_ps(f[l] + kImpulse, zero);
        _mm_storel_pi(reinterpret_cast<__m64*>(f[l] + kAngularImpulse + 1), zero);
    }
}

PV SimBody::getBodyPV() const { return pv.compose(V3D::CoordinateFrame(-comOffset(body))); }

}  // namespace VNT
