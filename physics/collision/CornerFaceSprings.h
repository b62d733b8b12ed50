// The arithmetic of CornerFaceBatch, written once for a lane type L
// (FourLanes or EightLanes): lane l of a block's rows from lane0 + l. Every
// lane goes through ContactConnector's operations in the same order, so both
// widths give the connectors' own results bit for bit.
//
// The eight-lane source includes this header first between VNT_AVX_BEGIN
// and VNT_AVX_END so that its templates compile for AVX there.
#pragma once

#include "physics/collision/CornerFaceBatch.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/PV.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Vector3.h"

#include <cstdint>

#include <xmmintrin.h>

namespace VNT {

template <class L>
struct CornerFaceSprings {
    typedef typename L::V V;
    typedef CornerFaceBatch::Block Block;
    static constexpr int kLanes = L::kLanes;

    // The x, y and z of kLanes connectors.
    struct V3 {
        V x, y, z;
    };

    static V3 add(const V3& a, const V3& b) { return {L::add(a.x, b.x), L::add(a.y, b.y), L::add(a.z, b.z)}; }
    static V3 sub(const V3& a, const V3& b) { return {L::sub(a.x, b.x), L::sub(a.y, b.y), L::sub(a.z, b.z)}; }
    static V3 scale(const V3& a, V s) { return {L::mul(a.x, s), L::mul(a.y, s), L::mul(a.z, s)}; }
    // x * o.x + y * o.y + z * o.z, left to right.
    static V dot(const V3& a, const V3& b) {
        return L::add(L::add(L::mul(a.x, b.x), L::mul(a.y, b.y)), L::mul(a.z, b.z));
    }
    static V3 cross(const V3& a, const V3& b) {
        return {L::sub(L::mul(a.y, b.z), L::mul(a.z, b.y)), L::sub(L::mul(a.z, b.x), L::mul(a.x, b.z)),
                L::sub(L::mul(a.x, b.y), L::mul(a.y, b.x))};
    }
    static V3 select(V mask, const V3& yes, const V3& no) {
        return {L::select(mask, yes.x, no.x), L::select(mask, yes.y, no.y), L::select(mask, yes.z, no.z)};
    }
    static V3 load(const float (*rows)[8], int lane0) {
        return {L::load(rows[0] + lane0), L::load(rows[1] + lane0), L::load(rows[2] + lane0)};
    }
    static void store(float (*rows)[8], int lane0, const V3& v) {
        L::store(rows[0] + lane0, v.x);
        L::store(rows[1] + lane0, v.y);
        L::store(rows[2] + lane0, v.z);
    }

    // A PV's 18 floats: rotation rows (0 to 8), translation (9 to 11), linear
    // (12 to 14) and angular velocity (15 to 17).
    enum { kTranslation = 9, kLinear = 12, kAngular = 15, kPVFloats = 18 };

    static void loadPVs(Body* const* bodies, const bool* shared, V out[kPVFloats]) {
        const float* p[kLanes];
        for (int l = 0; l < kLanes; ++l)
            p[l] = &bodies[l]->getPVFast().coordinateFrame.rotation[0][0];
        L::loadRecords(p, shared, kPVFloats, out);
    }

    // rotation * p + translation, in Matrix3's order ((r0 p.x + r1 p.y) + r2 p.z) + t.
    static V3 toWorld(const V pv[kPVFloats], const V3& p) {
        const V in[3] = {p.x, p.y, p.z};
        V out[3];
        for (int row = 0; row < 3; ++row) {
            const V* r = pv + 3 * row;
            const V sum = L::add(L::add(L::mul(r[0], in[0]), L::mul(r[1], in[1])), L::mul(r[2], in[2]));
            out[row] = L::add(sum, pv[kTranslation + row]);
        }
        return {out[0], out[1], out[2]};
    }

    static V3 vectorAt(const V pv[kPVFloats], int first) { return {pv[first], pv[first + 1], pv[first + 2]}; }

    // One substep of the springs of lanes lane0 to lane0 + kLanes - 1, with
    // ContactConnector::prepare's operations in the same order in every
    // lane. Answers the touching lanes' mask with their forces (on body B)
    // and points.
    static int move(Block& g, int lane0, float dt, V3& forceOut, V3& pointOut) {
        V a[kPVFloats], b[kPVFloats];
        loadPVs(g.bodyA + lane0, g.sharedA + lane0 / 4, a);
        loadPVs(g.bodyB + lane0, g.sharedB + lane0 / 4, b);
        // The face normal: -axisOf(body B, face), a column of B's rotation.
        // Each lane takes one column's bits as they are, then its sign.
        const V face = L::load(g.face + lane0);
        const V sign = L::bitAnd(face, L::all(-0.0f));
        const V column = L::bitXor(face, sign);
        const V not0 = L::notEqual(column, L::zero()), not1 = L::notEqual(column, L::all(1.0f));
        V m[3];
        for (int i = 0; i < 3; ++i) {
            const V* row = b + 3 * i;
            m[i] = L::bitXor(L::select(not0, L::select(not1, row[2], row[1]), row[0]), sign);
        }
        const V3 n = {m[0], m[1], m[2]};
        const V3 point = toWorld(a, load(g.corner, lane0));
        const V zero = L::zero();
        const V d = dot(n, sub(toWorld(b, load(g.onFace, lane0)), point));
        // Not (d >= 0), as the scalar test: a NaN depth counts as touching there too.
        const V touching = L::notGreaterEqual(d, zero);

        // velocityAt(B) - velocityAt(A): linear + angular x (point - translation).
        const V3 armB = sub(point, vectorAt(b, kTranslation));
        const V3 armA = sub(point, vectorAt(a, kTranslation));
        const V3 vB = add(vectorAt(b, kLinear), cross(vectorAt(b, kAngular), armB));
        const V3 vA = add(vectorAt(a, kLinear), cross(vectorAt(a, kAngular), armA));
        const V3 v = sub(vB, vA);
        const V vn = dot(v, n);
        const V3 vt = sub(v, scale(n, vn));

        const V3 td = load(g.tangent, lane0);
        const V stiffness = L::load(g.stiffness + lane0);
        V3 t = add(td, scale(vt, L::all(dt)));
        const V kt = L::mul(L::all(0.2f), stiffness);
        const V limit = L::mul(kt, L::sqrt(dot(t, t)));
        const V held = L::mul(L::load(g.friction + lane0), L::load(g.normal + lane0));
        const V slip = L::bitAnd(L::less(held, limit), L::greater(limit, L::all(1e-8f)));
        // The division only where a lane slips: a resting pile's springs
        // hold, and the select would keep t in every lane.
        if (L::mask(slip) != 0)
            t = select(slip, scale(t, L::div(held, limit)), t);
        t = sub(t, scale(n, dot(t, n)));

        const V ref = L::load(g.ref + lane0), lagPrev = L::load(g.lag + lane0);
        const V hundredth = L::all(0.01f), keep = L::all(0.999f);
        const V relaxedLag = L::sub(L::mul(L::add(lagPrev, hundredth), keep), hundredth);
        const V relaxedRef = L::sub(L::mul(L::add(ref, hundredth), keep), hundredth);
        const V lagSet = L::notEqual(lagPrev, zero);
        const V refSet = L::notEqual(ref, zero);
        const V lag = L::select(lagSet, relaxedLag, L::select(refSet, d, zero));
        const V newRef = L::select(refSet, relaxedRef, d);
        const V k = L::select(L::less(vn, zero), stiffness, L::load(g.elastic + lane0));
        const V normal = L::select(L::less(lag, d), zero, L::mul(L::sub(newRef, d), k));

        // A separated lane resets its spring and keeps its friction displacement.
        L::store(g.ref + lane0, L::bitAnd(touching, newRef));
        L::store(g.lag + lane0, L::bitAnd(touching, lag));
        L::store(g.normal + lane0, L::bitAnd(touching, normal));
        store(g.tangent, lane0, select(touching, t, td));
        forceOut = sub(scale(n, normal), scale(t, kt));
        pointOut = point;
        return L::mask(touching);
    }

    // Adds four floats to the three of a sum and the spare float after them.
    static void addTo(V3D::Vector3& sum, __m128 v) {
        float* p = &sum.x;
        _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), v));
    }

    // The translations of the bodies' integration frames (lane l: sims[l]).
    static V3 translations(SimBody* const* sims, const bool* shared) {
        const float* p[kLanes];
        for (int l = 0; l < kLanes; ++l)
            p[l] = &sims[l]->pv.coordinateFrame.translation.x;
        // A translation is followed by the linear velocity: four floats to read.
        V t[3];
        L::loadRecords(p, shared, 3, t);
        return {t[0], t[1], t[2]};
    }

    // Each lane's (x, y, z, spare): adding -0 to the spare leaves it as it is.
    static void lanesOf(const V3& v, V spare, __m128 out[kLanes]) {
        const V rows[4] = {v.x, v.y, v.z, spare};
        L::toRecords(rows, out);
    }

    // What apply would add for each lane where neither body is dirty: the
    // force and torque records (x, y, z, -0) of body A and of body B, kept
    // at rows[lane][0 to 3] for gathering them later.
    static void records(const Block& g, int lane0, const V3& force, const V3& point, float (*rows)[4][4]) {
        SimBody* const* sa = g.simA + lane0;
        SimBody* const* sb = g.simB + lane0;
        const V minusZero = L::all(-0.0f);
        const V3 forceA = {L::bitXor(force.x, minusZero), L::bitXor(force.y, minusZero), L::bitXor(force.z, minusZero)};
        const V3 torqueA = cross(sub(point, translations(sa, g.sharedA + lane0 / 4)), forceA);
        const V3 torqueB = cross(sub(point, translations(sb, g.sharedB + lane0 / 4)), force);
        __m128 fA[kLanes], tA[kLanes], fB[kLanes], tB[kLanes];
        lanesOf(forceA, minusZero, fA);
        lanesOf(torqueA, minusZero, tA);
        lanesOf(force, minusZero, fB);
        lanesOf(torqueB, minusZero, tB);
        for (int l = 0; l < kLanes; ++l) {
            _mm_storeu_ps(rows[lane0 + l][0], fA[l]);
            _mm_storeu_ps(rows[lane0 + l][1], tA[l]);
            _mm_storeu_ps(rows[lane0 + l][2], fB[l]);
            _mm_storeu_ps(rows[lane0 + l][3], tB[l]);
        }
    }

    // The touching lanes' forces go to their bodies, lane by lane: body A
    // takes the negated force, then body B the force, each at the point, as
    // SimBody::accumulateForceAtPoint adds them.
    static int apply(const Block& g, int lane0, int touching, const V3& force, const V3& point) {
        if (touching == 0)
            return 0;
        SimBody* const* sa = g.simA + lane0;
        SimBody* const* sb = g.simB + lane0;
        bool dirty = false;
        for (int l = 0; l < kLanes; ++l)
            if (touching & (1 << l))
                dirty = dirty || sa[l]->dirty || sb[l]->dirty;
        if (dirty) {
            // A body's first force refreshes its integration state, which
            // moves the arms of the later ones: one lane at a time.
            alignas(32) float f[3][8], p[3][8];
            store(f, 0, force);
            store(p, 0, point);
            for (int l = 0; l < kLanes; ++l) {
                if (!(touching & (1 << l)))
                    continue;
                const V3D::Vector3 fl(f[0][l], f[1][l], f[2][l]), pl(p[0][l], p[1][l], p[2][l]);
                sa[l]->accumulateForceAtPoint(-fl, pl);
                sb[l]->accumulateForceAtPoint(fl, pl);
            }
            return __builtin_popcount(static_cast<unsigned>(touching));
        }
        const bool* sharedA = g.sharedA + lane0 / 4;
        const bool* sharedB = g.sharedB + lane0 / 4;
        const V minusZero = L::all(-0.0f);
        const V3 forceA = {L::bitXor(force.x, minusZero), L::bitXor(force.y, minusZero), L::bitXor(force.z, minusZero)};
        const V3 torqueA = cross(sub(point, translations(sa, sharedA)), forceA);
        const V3 torqueB = cross(sub(point, translations(sb, sharedB)), force);
        __m128 fA[kLanes], tA[kLanes], fB[kLanes], tB[kLanes];
        lanesOf(forceA, minusZero, fA);
        lanesOf(torqueA, minusZero, tA);
        lanesOf(force, minusZero, fB);
        lanesOf(torqueB, minusZero, tB);
        for (int h = 0; h < kLanes / 4; ++h) {
            const int lanes = (touching >> (4 * h)) & 15;
            const int first = 4 * h;
            if (lanes == 0)
                continue;
            if (sharedA[h] && sharedB[h] && sa[first] != sb[first]) {
                // Two sums each, kept in registers across the lanes.
                SimBody* a = sa[first];
                SimBody* b = sb[first];
                __m128 sumFA = _mm_loadu_ps(&a->force.x), sumTA = _mm_loadu_ps(&a->torque.x);
                __m128 sumFB = _mm_loadu_ps(&b->force.x), sumTB = _mm_loadu_ps(&b->torque.x);
                for (int l = first; l < first + 4; ++l) {
                    if (!(touching & (1 << l)))
                        continue;
                    sumFA = _mm_add_ps(sumFA, fA[l]);
                    sumTA = _mm_add_ps(sumTA, tA[l]);
                    sumFB = _mm_add_ps(sumFB, fB[l]);
                    sumTB = _mm_add_ps(sumTB, tB[l]);
                }
                _mm_storeu_ps(&a->force.x, sumFA);
                _mm_storeu_ps(&a->torque.x, sumTA);
                _mm_storeu_ps(&b->force.x, sumFB);
                _mm_storeu_ps(&b->torque.x, sumTB);
            } else {
                for (int l = first; l < first + 4; ++l) {
                    if (!(touching & (1 << l)))
                        continue;
                    addTo(sa[l]->force, fA[l]);
                    addTo(sa[l]->torque, tA[l]);
                    addTo(sb[l]->force, fB[l]);
                    addTo(sb[l]->torque, tB[l]);
                }
            }
        }
        return __builtin_popcount(static_cast<unsigned>(touching));
    }
};

}  // namespace VNT
