// SimBody::step for kLanes bodies side by side, written once for a lane
// type L (FourLanes or EightLanes), with step's operations in the same order
// in every lane: the same results bit for bit. The bodies must not be dirty.
//
// The eight-lane source includes this header first between VNT_AVX_BEGIN
// and VNT_AVX_END so that its templates compile for AVX there.
#pragma once

#include "physics/kernel/PV.h"
#include "physics/kernel/SimBody.h"

#include <xmmintrin.h>

namespace VNT {

template <class L>
struct SimBodyLanes {
    typedef typename L::V V;
    static constexpr int kLanes = L::kLanes;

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

    static float* floatsOf(SimBody* b) { return &b->pv.coordinateFrame.rotation[0][0]; }

    // The new pv also goes to bodyPV[l] when given.
    static void step(SimBody* const* bodies, PV* const* bodyPV) {
        float* f[kLanes];
        for (int l = 0; l < kLanes; ++l)
            f[l] = floatsOf(bodies[l]);
        // x[k]: float k of every body's block, lane l from body l. The last
        // load starts at 42 so as to stay within the block.
        V x[kFloats];
        for (int c = 0; c <= 40; c += 4)
            L::load(f, c, x + c);
        {
            V last[4];
            L::load(f, 42, last);
            x[44] = last[2];
            x[45] = last[3];
        }
        auto r = [&x](int i, int j) { return x[3 * i + j]; };
        const V dt = x[kDt];
        const V tiny = L::all(SimBody::kTiny);
        V momentum[3], local[3], w[3], v[3], t[3];

        // angularMomentum = angularMomentum * 0.9998 + (torque * dt + angularImpulse)
        for (int i = 0; i < 3; ++i)
            momentum[i] = L::add(L::mul(x[kMomentum + i], L::all(0.9998f)),
                                 L::add(L::mul(x[kTorque + i], dt), x[kAngularImpulse + i]));
        // omega = r * (invMomentDiagonal * (transpose(r) * angularMomentum)), rows left to right.
        for (int i = 0; i < 3; ++i)
            local[i] =
                L::mul(x[kInvMoment + i], L::add(L::add(L::mul(r(0, i), momentum[0]), L::mul(r(1, i), momentum[1])),
                                                 L::mul(r(2, i), momentum[2])));
        for (int i = 0; i < 3; ++i)
            w[i] = L::add(
                L::add(L::add(L::mul(r(i, 0), local[0]), L::mul(r(i, 1), local[1])), L::mul(r(i, 2), local[2])), tiny);

        // orientation += ½ dt (ω, 0) ⊗ orientation, then normalised.
        const V qx = x[kOrientation], qy = x[kOrientation + 1], qz = x[kOrientation + 2], qw = x[kOrientation + 3];
        const V dvx = L::add(L::mul(w[0], qw), L::sub(L::mul(w[1], qz), L::mul(w[2], qy)));
        const V dvy = L::add(L::mul(w[1], qw), L::sub(L::mul(w[2], qx), L::mul(w[0], qz)));
        const V dvz = L::add(L::mul(w[2], qw), L::sub(L::mul(w[0], qy), L::mul(w[1], qx)));
        const V dw = L::bitXor(L::add(L::add(L::mul(w[0], qx), L::mul(w[1], qy)), L::mul(w[2], qz)), L::all(-0.0f));
        const V h = L::mul(L::all(0.5f), dt);
        const V sx = L::add(qx, L::mul(dvx, h)), sy = L::add(qy, L::mul(dvy, h)), sz = L::add(qz, L::mul(dvz, h)),
                sw = L::add(qw, L::mul(dw, h));
        const V norm = L::sqrt(L::add(L::add(L::add(L::mul(sx, sx), L::mul(sy, sy)), L::mul(sz, sz)), L::mul(sw, sw)));
        const V positive = L::greater(norm, L::zero());
        const V inverse = L::div(L::all(1.0f), norm);
        const V qxn = L::select(positive, L::mul(sx, inverse), L::zero());
        const V qyn = L::select(positive, L::mul(sy, inverse), L::zero());
        const V qzn = L::select(positive, L::mul(sz, inverse), L::zero());
        const V qwn = L::select(positive, L::mul(sw, inverse), L::all(1.0f));

        // v += (force * dt + impulse) * invMass; translation += v * dt.
        for (int i = 0; i < 3; ++i) {
            v[i] = L::add(x[kLinear + i], L::mul(L::add(L::mul(x[kForce + i], dt), x[kImpulse + i]), x[kInvMass]));
            t[i] = L::add(x[kTranslation + i], L::mul(v[i], dt));
        }

        // The new state, in block order (the inverse moments as they were).
        // Quat::toRotationMatrix, term by term.
        const V one = L::all(1.0f), two = L::all(2.0f);
        V out[28];
        out[0] = L::sub(one, L::mul(two, L::add(L::mul(qyn, qyn), L::mul(qzn, qzn))));
        out[1] = L::sub(L::mul(L::mul(two, qxn), qyn), L::mul(L::mul(two, qzn), qwn));
        out[2] = L::add(L::mul(L::mul(two, qxn), qzn), L::mul(L::mul(two, qyn), qwn));
        out[3] = L::add(L::mul(L::mul(two, qxn), qyn), L::mul(L::mul(two, qzn), qwn));
        out[4] = L::sub(one, L::mul(two, L::add(L::mul(qxn, qxn), L::mul(qzn, qzn))));
        out[5] = L::sub(L::mul(L::mul(two, qyn), qzn), L::mul(L::mul(two, qxn), qwn));
        out[6] = L::sub(L::mul(L::mul(two, qxn), qzn), L::mul(L::mul(two, qyn), qwn));
        out[7] = L::add(L::mul(L::mul(two, qxn), qwn), L::mul(L::mul(two, qyn), qzn));
        out[8] = L::sub(one, L::mul(two, L::add(L::mul(qxn, qxn), L::mul(qyn, qyn))));
        for (int i = 0; i < 3; ++i) {
            out[kTranslation + i] = t[i];
            out[kLinear + i] = L::add(v[i], tiny);
            out[kAngular + i] = w[i];
            out[kMomentum + i] = L::add(momentum[i], tiny);
            out[kInvMoment + i] = x[kInvMoment + i];
        }
        out[kOrientation] = qxn;
        out[kOrientation + 1] = qyn;
        out[kOrientation + 2] = qzn;
        out[kOrientation + 3] = qwn;
        for (int c = 0; c < 28; c += 4) {
            __m128 body[kLanes];
            L::toRecords(out + c, body);
            for (int l = 0; l < kLanes; ++l) {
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
        // A lane with a NaN anywhere in its new state (the sum of them all
        // is then a NaN; infinities of both signs only add a needless look)
        // has them settled to the scalar step's one NaN.
        V sum = out[0];
        for (int k = 1; k < SimBody::kSteppedFloats; ++k)
            sum = L::add(sum, out[k]);
        if (const int nan = L::mask(L::notEqual(sum, sum))) {
            for (int l = 0; l < kLanes; ++l) {
                if (!(nan >> l & 1))
                    continue;
                SimBody::settleNaNs(f[l], SimBody::kSteppedFloats);
                if (bodyPV)
                    SimBody::settleNaNs(&bodyPV[l]->coordinateFrame.rotation[0][0], SimBody::kPVFloats);
            }
        }
        // force = (0, gravityForce, 0); torque, impulse and angular impulse 0.
        const __m128 zero = _mm_setzero_ps();
        const V gravity[4] = {L::zero(), x[kGravityForce], L::zero(), L::zero()};
        __m128 forces[kLanes];
        L::toRecords(gravity, forces);
        for (int l = 0; l < kLanes; ++l) {
            _mm_storeu_ps(f[l] + kForce, forces[l]);
            _mm_storeu_ps(f[l] + kTorque, zero);
            _mm_storeu_ps(f[l] + kImpulse, zero);
            _mm_storel_pi(reinterpret_cast<__m64*>(f[l] + kAngularImpulse + 1), zero);
        }
    }
};

}  // namespace VNT
