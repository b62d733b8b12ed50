#include "physics/collision/CornerFaceBatch.h"

#include "physics/collision/ContactConnector.h"
#include "physics/collision/GeoPair.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/FourLanes.h"
#include "physics/kernel/SimBody.h"

#include <cstddef>

#include <emmintrin.h>

namespace VNT {

// The bodies' states are read four floats at a time.
static_assert(sizeof(PV) == 18 * sizeof(float), "a PV is its rotation rows, translation and velocities");
static_assert(offsetof(SimBody, torque) == offsetof(SimBody, force) + 4 * sizeof(float),
              "a force sum is added four floats at a time");
static_assert(offsetof(SimBody, impulse) == offsetof(SimBody, torque) + 4 * sizeof(float),
              "a torque sum is added four floats at a time");

namespace {

// Three lanes-of-four vectors: the x, y and z of four connectors.
struct V4 {
    __m128 x, y, z;
};

inline V4 add(const V4& a, const V4& b) { return {_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)}; }
inline V4 sub(const V4& a, const V4& b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
inline V4 scale(const V4& a, __m128 s) { return {_mm_mul_ps(a.x, s), _mm_mul_ps(a.y, s), _mm_mul_ps(a.z, s)}; }
// x * o.x + y * o.y + z * o.z, left to right.
inline __m128 dot(const V4& a, const V4& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline V4 cross(const V4& a, const V4& b) {
    return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
            _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
            _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
inline __m128 select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
inline V4 select(__m128 mask, const V4& yes, const V4& no) {
    return {select(mask, yes.x, no.x), select(mask, yes.y, no.y), select(mask, yes.z, no.z)};
}
inline __m128 load(const float* row) { return _mm_load_ps(row); }
inline __m128 loadMask(const std::int32_t* row) {
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
}
inline V4 load(const float (*rows)[4]) { return {load(rows[0]), load(rows[1]), load(rows[2])}; }
inline void store(float (*rows)[4], const V4& v) {
    _mm_store_ps(rows[0], v.x);
    _mm_store_ps(rows[1], v.y);
    _mm_store_ps(rows[2], v.z);
}

// A PV's 18 floats: rotation rows (0 to 8), translation (9 to 11), linear
// (12 to 14) and angular velocity (15 to 17).
const float* floatsOf(const PV& pv) { return &pv.coordinateFrame.rotation[0][0]; }
enum { kTranslation = 9, kLinear = 12, kAngular = 15 };

// out[k] holds float k of p in every lane.
void broadcastPV(const float* p, __m128 out[18]) {
    for (int c = 0; c < 16; c += 4) {
        const __m128 v = _mm_loadu_ps(p + c);
        out[c] = _mm_shuffle_ps(v, v, 0x00);
        out[c + 1] = _mm_shuffle_ps(v, v, 0x55);
        out[c + 2] = _mm_shuffle_ps(v, v, 0xaa);
        out[c + 3] = _mm_shuffle_ps(v, v, 0xff);
    }
    const __m128 v = _mm_loadu_ps(p + 14);
    out[16] = _mm_shuffle_ps(v, v, 0xaa);
    out[17] = _mm_shuffle_ps(v, v, 0xff);
}

// out[k] holds float k of p[l] in lane l.
void gatherPV(const float* const p[4], __m128 out[18]) {
    for (int c = 0; c < 16; c += 4)
        FourLanes::load(p, c, out + c);
    __m128 last[4];
    FourLanes::load(p, 14, last);
    out[16] = last[2];
    out[17] = last[3];
}

void loadPVs(Body* const bodies[4], bool shared, __m128 out[18]) {
    if (shared) {
        broadcastPV(floatsOf(bodies[0]->getPVFast()), out);
        return;
    }
    const float* p[4];
    for (int l = 0; l < 4; ++l)
        p[l] = floatsOf(bodies[l]->getPVFast());
    gatherPV(p, out);
}

// rotation * p + translation, in Matrix3's order ((r0 p.x + r1 p.y) + r2 p.z) + t.
V4 toWorld(const __m128 pv[18], const V4& p) {
    const __m128 in[3] = {p.x, p.y, p.z};
    __m128 out[3];
    for (int row = 0; row < 3; ++row) {
        const __m128* r = pv + 3 * row;
        const __m128 sum =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(r[0], in[0]), _mm_mul_ps(r[1], in[1])), _mm_mul_ps(r[2], in[2]));
        out[row] = _mm_add_ps(sum, pv[kTranslation + row]);
    }
    return {out[0], out[1], out[2]};
}

V4 vectorAt(const __m128 pv[18], int first) { return {pv[first], pv[first + 1], pv[first + 2]}; }

// One substep of the group's springs, with ContactConnector::prepare's
// operations in the same order in every lane. Answers the touching lanes'
// mask with their forces (on body B) and points.
int moveSprings(CornerFaceBatch::Group& g, float dt, V4& forceOut, V4& pointOut) {
    __m128 a[18], b[18];
    loadPVs(g.bodyA, g.sharedA, a);
    loadPVs(g.bodyB, g.sharedB, b);
    // The face normal: -axisOf(body B, face), a column of B's rotation.
    const __m128 sign = loadMask(g.sign);
    const __m128 c0 = loadMask(g.column[0]), c1 = loadMask(g.column[1]), c2 = loadMask(g.column[2]);
    __m128 m[3];
    for (int i = 0; i < 3; ++i) {
        const __m128* row = b + 3 * i;
        m[i] = _mm_xor_ps(
            _mm_or_ps(_mm_or_ps(_mm_and_ps(c0, row[0]), _mm_and_ps(c1, row[1])), _mm_and_ps(c2, row[2])), sign);
    }
    const V4 n = {m[0], m[1], m[2]};
    const V4 point = toWorld(a, load(g.corner));
    const __m128 zero = _mm_setzero_ps();
    const __m128 d = dot(n, sub(toWorld(b, load(g.onFace)), point));
    // Not (d >= 0), as the scalar test: a NaN depth counts as touching there too.
    const __m128 touching = _mm_cmpnge_ps(d, zero);

    // velocityAt(B) - velocityAt(A): linear + angular x (point - translation).
    const V4 armB = sub(point, vectorAt(b, kTranslation));
    const V4 armA = sub(point, vectorAt(a, kTranslation));
    const V4 vB = add(vectorAt(b, kLinear), cross(vectorAt(b, kAngular), armB));
    const V4 vA = add(vectorAt(a, kLinear), cross(vectorAt(a, kAngular), armA));
    const V4 v = sub(vB, vA);
    const __m128 vn = dot(v, n);
    const V4 vt = sub(v, scale(n, vn));

    const V4 td = load(g.tangent);
    const __m128 stiffness = load(g.stiffness);
    V4 t = add(td, scale(vt, _mm_set1_ps(dt)));
    const __m128 kt = _mm_mul_ps(_mm_set1_ps(0.2f), stiffness);
    const __m128 limit = _mm_mul_ps(kt, _mm_sqrt_ps(dot(t, t)));
    const __m128 held = _mm_mul_ps(load(g.friction), load(g.normal));
    const __m128 slip = _mm_and_ps(_mm_cmplt_ps(held, limit), _mm_cmpgt_ps(limit, _mm_set1_ps(1e-8f)));
    t = select(slip, scale(t, _mm_div_ps(held, limit)), t);
    t = sub(t, scale(n, dot(t, n)));

    const __m128 ref = load(g.ref), lagPrev = load(g.lag);
    const __m128 hundredth = _mm_set1_ps(0.01f), keep = _mm_set1_ps(0.999f);
    const __m128 relaxedLag = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(lagPrev, hundredth), keep), hundredth);
    const __m128 relaxedRef = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(ref, hundredth), keep), hundredth);
    const __m128 lagSet = _mm_cmpneq_ps(lagPrev, zero);
    const __m128 refSet = _mm_cmpneq_ps(ref, zero);
    const __m128 lag = select(lagSet, relaxedLag, select(refSet, d, zero));
    const __m128 newRef = select(refSet, relaxedRef, d);
    const __m128 k = select(_mm_cmplt_ps(vn, zero), stiffness, load(g.elastic));
    const __m128 normal = select(_mm_cmplt_ps(lag, d), zero, _mm_mul_ps(_mm_sub_ps(newRef, d), k));

    // A separated lane resets its spring and keeps its friction displacement.
    _mm_store_ps(g.ref, _mm_and_ps(touching, newRef));
    _mm_store_ps(g.lag, _mm_and_ps(touching, lag));
    _mm_store_ps(g.normal, _mm_and_ps(touching, normal));
    store(g.tangent, select(touching, t, td));
    forceOut = sub(scale(n, normal), scale(t, kt));
    pointOut = point;
    return _mm_movemask_ps(touching);
}

// The number of lanes in a four-lane mask.
int lanesIn(int mask) {
    static const std::int8_t counts[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return counts[mask & 15];
}

// Adds four floats to the three of a sum and the spare float after them.
inline void addTo(V3D::Vector3& sum, __m128 v) {
    float* p = &sum.x;
    _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), v));
}

// The translations of the bodies' integration frames (lane l: sims[l]).
V4 translations(SimBody* const sims[4], bool shared) {
    if (shared) {
        const V3D::Vector3& t = sims[0]->pv.coordinateFrame.translation;
        return {_mm_set1_ps(t.x), _mm_set1_ps(t.y), _mm_set1_ps(t.z)};
    }
    const V3D::Vector3* t[4];
    for (int l = 0; l < 4; ++l)
        t[l] = &sims[l]->pv.coordinateFrame.translation;
    return {_mm_setr_ps(t[0]->x, t[1]->x, t[2]->x, t[3]->x), _mm_setr_ps(t[0]->y, t[1]->y, t[2]->y, t[3]->y),
            _mm_setr_ps(t[0]->z, t[1]->z, t[2]->z, t[3]->z)};
}

// The touching lanes' forces go to their bodies, lane by lane: body A takes
// the negated force, then body B the force, each at the point, as
// SimBody::accumulateForceAtPoint adds them.
int applyForces(const CornerFaceBatch::Group& g, int touching, const V4& force, const V4& point) {
    if (touching == 0)
        return 0;
    SimBody* const* sa = g.simA;
    SimBody* const* sb = g.simB;
    bool dirty = false;
    for (int l = 0; l < 4; ++l)
        if (touching & (1 << l))
            dirty = dirty || sa[l]->dirty || sb[l]->dirty;
    if (dirty) {
        // A body's first force refreshes its integration state, which moves
        // the arms of the later ones: one lane at a time.
        alignas(16) float f[3][4], p[3][4];
        store(f, force);
        store(p, point);
        for (int l = 0; l < 4; ++l) {
            if (!(touching & (1 << l)))
                continue;
            const V3D::Vector3 fl(f[0][l], f[1][l], f[2][l]), pl(p[0][l], p[1][l], p[2][l]);
            sa[l]->accumulateForceAtPoint(-fl, pl);
            sb[l]->accumulateForceAtPoint(fl, pl);
        }
        return lanesIn(touching);
    }
    const __m128 minusZero = _mm_set1_ps(-0.0f);
    const V4 forceA = {_mm_xor_ps(force.x, minusZero), _mm_xor_ps(force.y, minusZero),
                       _mm_xor_ps(force.z, minusZero)};
    const V4 torqueA = cross(sub(point, translations(sa, g.sharedA)), forceA);
    const V4 torqueB = cross(sub(point, translations(sb, g.sharedB)), force);
    // Lane l's vectors as (x, y, z, -0): adding -0 leaves the spare float as it is.
    auto lanes = [minusZero](const V4& v, __m128 out[4]) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = minusZero;
        FourLanes::transpose(out);
    };
    __m128 fA[4], tA[4], fB[4], tB[4];
    lanes(forceA, fA);
    lanes(torqueA, tA);
    lanes(force, fB);
    lanes(torqueB, tB);
    if (g.sharedA && g.sharedB && sa[0] != sb[0]) {
        // Two sums each, kept in registers across the lanes.
        __m128 sumFA = _mm_loadu_ps(&sa[0]->force.x), sumTA = _mm_loadu_ps(&sa[0]->torque.x);
        __m128 sumFB = _mm_loadu_ps(&sb[0]->force.x), sumTB = _mm_loadu_ps(&sb[0]->torque.x);
        for (int l = 0; l < 4; ++l) {
            if (!(touching & (1 << l)))
                continue;
            sumFA = _mm_add_ps(sumFA, fA[l]);
            sumTA = _mm_add_ps(sumTA, tA[l]);
            sumFB = _mm_add_ps(sumFB, fB[l]);
            sumTB = _mm_add_ps(sumTB, tB[l]);
        }
        _mm_storeu_ps(&sa[0]->force.x, sumFA);
        _mm_storeu_ps(&sa[0]->torque.x, sumTA);
        _mm_storeu_ps(&sb[0]->force.x, sumFB);
        _mm_storeu_ps(&sb[0]->torque.x, sumTB);
    } else {
        for (int l = 0; l < 4; ++l) {
            if (!(touching & (1 << l)))
                continue;
            addTo(sa[l]->force, fA[l]);
            addTo(sa[l]->torque, tA[l]);
            addTo(sb[l]->force, fB[l]);
            addTo(sb[l]->torque, tB[l]);
        }
    }
    return lanesIn(touching);
}

}  // namespace

CornerFaceBatch::CornerFaceBatch() = default;

CornerFaceBatch::~CornerFaceBatch() = default;

bool CornerFaceBatch::canGroup(Connector* const* four) {
    for (int l = 0; l < 4; ++l) {
        if (four[l]->getKind() != Connector::Contact)
            return false;
        const GeoPair& p = static_cast<const ContactConnector*>(four[l])->geoPair;
        if (p.kind != GeoPair::CORNER_FACE || p.bodyA->getParent() || p.bodyB->getParent() ||
            !p.bodyA->getSimBody() || !p.bodyB->getSimBody())
            return false;
    }
    return true;
}

int CornerFaceBatch::add(Connector* const* four) {
    groups.emplace_back();
    Group& g = groups.back();
    for (int l = 0; l < 4; ++l) {
        ContactConnector* c = static_cast<ContactConnector*>(four[l]);
        const GeoPair& p = c->geoPair;
        g.connectors[l] = c;
        g.bodyA[l] = p.bodyA;
        g.bodyB[l] = p.bodyB;
        g.simA[l] = p.bodyA->getSimBody();
        g.simB[l] = p.bodyB->getSimBody();
        for (int i = 0; i < 3; ++i) {
            g.corner[i][l] = (*p.pointA)[i];
            g.onFace[i][l] = (*p.pointB)[i];
            g.tangent[i][l] = c->tangentDisplacement[i];
        }
        g.stiffness[l] = c->stiffness;
        g.elastic[l] = c->elasticStiffness;
        g.friction[l] = c->friction;
        g.ref[l] = c->penetrationRef;
        g.lag[l] = c->penetrationLag;
        g.normal[l] = c->normalForce;
        const std::int32_t face = p.paramB.index;
        for (int column = 0; column < 3; ++column)
            g.column[column][l] = face % 3 == column ? -1 : 0;
        // Faces 0 to 2 take the negated column.
        g.sign[l] = face < 3 ? static_cast<std::int32_t>(0x80000000u) : 0;
    }
    g.sharedA = g.bodyA[1] == g.bodyA[0] && g.bodyA[2] == g.bodyA[0] && g.bodyA[3] == g.bodyA[0];
    g.sharedB = g.bodyB[1] == g.bodyB[0] && g.bodyB[2] == g.bodyB[0] && g.bodyB[3] == g.bodyB[0];
    return static_cast<int>(groups.size()) - 1;
}

void CornerFaceBatch::flush() {
    for (const Group& g : groups) {
        for (int l = 0; l < 4; ++l) {
            ContactConnector* c = g.connectors[l];
            c->penetrationRef = g.ref[l];
            c->penetrationLag = g.lag[l];
            c->normalForce = g.normal[l];
            c->tangentDisplacement = V3D::Vector3(g.tangent[0][l], g.tangent[1][l], g.tangent[2][l]);
        }
    }
    groups.clear();
}

int CornerFaceBatch::step(int index, float dt) {
    Group& g = groups[static_cast<std::size_t>(index)];
    V4 force, point;
    const int touching = moveSprings(g, dt, force, point);
    return applyForces(g, touching, force, point);
}

void CornerFaceBatch::startCompute() {
    if (forces.size() < groups.size())
        forces.resize(groups.size());
}

void CornerFaceBatch::compute(int index, float dt) {
    Forces& out = forces[static_cast<std::size_t>(index)];
    V4 force, point;
    out.touching = moveSprings(groups[static_cast<std::size_t>(index)], dt, force, point);
    store(out.force, force);
    store(out.point, point);
}

int CornerFaceBatch::apply(int index) {
    const Forces& in = forces[static_cast<std::size_t>(index)];
    return applyForces(groups[static_cast<std::size_t>(index)], in.touching, load(in.force), load(in.point));
}

}  // namespace VNT
