#include "physics/kernel/SimBody.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/MassProperties.h"
#include "V3D/Math.h"

#include <cmath>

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

void SimBody::stepFour(SimBody* const* four) {
    auto lanes = [](auto get) { return _mm_setr_ps(get(0), get(1), get(2), get(3)); };
    auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
    auto sub = [](__m128 a, __m128 b) { return _mm_sub_ps(a, b); };
    auto mul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    const __m128 dt = lanes([&](int l) { return four[l]->dt; });
    const __m128 tiny = _mm_set1_ps(kTiny);
    __m128 r[3][3], L[3], torque[3], angularImpulse[3], invMoment[3], v[3], force[3], impulse[3], t[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = lanes([&](int l) { return four[l]->pv.coordinateFrame.rotation[i][j]; });
        L[i] = lanes([&](int l) { return four[l]->angularMomentum[i]; });
        torque[i] = lanes([&](int l) { return four[l]->torque[i]; });
        angularImpulse[i] = lanes([&](int l) { return four[l]->angularImpulse[i]; });
        invMoment[i] = lanes([&](int l) { return four[l]->invMomentDiagonal[i]; });
        v[i] = lanes([&](int l) { return four[l]->pv.velocity.linear[i]; });
        force[i] = lanes([&](int l) { return four[l]->force[i]; });
        impulse[i] = lanes([&](int l) { return four[l]->impulse[i]; });
        t[i] = lanes([&](int l) { return four[l]->pv.coordinateFrame.translation[i]; });
    }
    const __m128 qx = lanes([&](int l) { return four[l]->orientation.x; });
    const __m128 qy = lanes([&](int l) { return four[l]->orientation.y; });
    const __m128 qz = lanes([&](int l) { return four[l]->orientation.z; });
    const __m128 qw = lanes([&](int l) { return four[l]->orientation.w; });
    const __m128 invMass = lanes([&](int l) { return four[l]->invMass; });

    // angularMomentum = angularMomentum * 0.9998 + (torque * dt + angularImpulse)
    for (int i = 0; i < 3; ++i)
        L[i] = add(mul(L[i], _mm_set1_ps(0.9998f)), add(mul(torque[i], dt), angularImpulse[i]));
    // omega = r * (invMomentDiagonal * (transpose(r) * angularMomentum)), rows left to right.
    __m128 local[3], w[3];
    for (int i = 0; i < 3; ++i)
        local[i] = mul(invMoment[i], add(add(mul(r[0][i], L[0]), mul(r[1][i], L[1])), mul(r[2][i], L[2])));
    for (int i = 0; i < 3; ++i)
        w[i] = add(add(add(mul(r[i][0], local[0]), mul(r[i][1], local[1])), mul(r[i][2], local[2])), tiny);

    // orientation += ½ dt (ω, 0) ⊗ orientation, then normalised.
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
    const __m128 x = pick(positive, mul(sx, inverse), _mm_setzero_ps());
    const __m128 y = pick(positive, mul(sy, inverse), _mm_setzero_ps());
    const __m128 z = pick(positive, mul(sz, inverse), _mm_setzero_ps());
    const __m128 ww = pick(positive, mul(sw, inverse), _mm_set1_ps(1.0f));

    // Quat::toRotationMatrix, term by term.
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    __m128 m[3][3];
    m[0][0] = sub(one, mul(two, add(mul(y, y), mul(z, z))));
    m[0][1] = sub(mul(mul(two, x), y), mul(mul(two, z), ww));
    m[0][2] = add(mul(mul(two, x), z), mul(mul(two, y), ww));
    m[1][0] = add(mul(mul(two, x), y), mul(mul(two, z), ww));
    m[1][1] = sub(one, mul(two, add(mul(x, x), mul(z, z))));
    m[1][2] = sub(mul(mul(two, y), z), mul(mul(two, x), ww));
    m[2][0] = sub(mul(mul(two, x), z), mul(mul(two, y), ww));
    m[2][1] = add(mul(mul(two, x), ww), mul(mul(two, y), z));
    m[2][2] = sub(one, mul(two, add(mul(x, x), mul(y, y))));

    // v += (force * dt + impulse) * invMass; translation += v * dt.
    for (int i = 0; i < 3; ++i) {
        v[i] = add(v[i], mul(add(mul(force[i], dt), impulse[i]), invMass));
        t[i] = add(t[i], mul(v[i], dt));
    }

    alignas(16) float out[3][3][4], outL[3][4], outW[3][4], outV[3][4], outT[3][4], outQ[4][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            _mm_store_ps(out[i][j], m[i][j]);
        _mm_store_ps(outL[i], add(L[i], tiny));
        _mm_store_ps(outW[i], w[i]);
        _mm_store_ps(outV[i], add(v[i], tiny));
        _mm_store_ps(outT[i], t[i]);
    }
    _mm_store_ps(outQ[0], x);
    _mm_store_ps(outQ[1], y);
    _mm_store_ps(outQ[2], z);
    _mm_store_ps(outQ[3], ww);
    for (int l = 0; l < 4; ++l) {
        SimBody* b = four[l];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                b->pv.coordinateFrame.rotation[i][j] = out[i][j][l];
            b->angularMomentum[i] = outL[i][l];
            b->pv.velocity.angular[i] = outW[i][l];
            b->pv.velocity.linear[i] = outV[i][l];
            b->pv.coordinateFrame.translation[i] = outT[i][l];
        }
        b->orientation = V3D::Quat(outQ[0][l], outQ[1][l], outQ[2][l], outQ[3][l]);
        b->force = V3D::Vector3(0.0f, b->gravityForce, 0.0f);
        b->torque = V3D::Vector3();
        b->impulse = V3D::Vector3();
        b->angularImpulse = V3D::Vector3();
    }
}

PV SimBody::getBodyPV() const { return pv.compose(V3D::CoordinateFrame(-comOffset(body))); }

}  // namespace VNT
