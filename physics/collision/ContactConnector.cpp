#include "physics/collision/ContactConnector.h"

#include <emmintrin.h>

namespace VNT {

namespace {

// Process-wide counters of the statistics, read on the simulation thread.
std::int64_t touchingEvaluations = 0;
std::int64_t separatedEvaluations = 0;

}  // namespace

ContactConnector::ContactConnector(float stiffness, float elasticStiffness, float friction)
    : Connector(Connector::Contact), stiffness(stiffness), friction(friction), elasticStiffness(elasticStiffness) {}

bool ContactConnector::canThrottle() const {
    return geoPair.bodyA->getCanThrottle() && geoPair.bodyB->getCanThrottle();
}

void ContactConnector::countEvaluations(std::int64_t touching, std::int64_t separated) {
    touchingEvaluations += touching;
    separatedEvaluations += separated;
}

float ContactConnector::readActiveRatio() {
    const std::int64_t total = touchingEvaluations + separatedEvaluations;
    const float ratio = total == 0 ? -1.0f : static_cast<float>(double(touchingEvaluations) / double(total));
    touchingEvaluations = 0;
    separatedEvaluations = 0;
    return ratio;
}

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
// Component i of -axisOf(body, face): the face's column, negated for faces 0 to 2.
inline float faceColumn(const PV& pv, std::int32_t face, int i) {
    const float column = pv.coordinateFrame.rotation[i][face % 3];
    return face < 3 ? -column : column;
}

}  // namespace

void ContactConnector::prepareCornerFaces(ContactConnector* const* four, float dt, Slot* slots) {
    // Gathered straight into registers (a lane from each connector), not
    // through memory: four scalar stores read back as one vector stall.
    const PV* pa[4];
    const PV* pb[4];
    for (int l = 0; l < 4; ++l) {
        pa[l] = &four[l]->geoPair.bodyA->getPVFast();
        pb[l] = &four[l]->geoPair.bodyB->getPVFast();
    }
    // One value from each connector: get(lane).
    auto lanes = [](auto get) { return _mm_setr_ps(get(0), get(1), get(2), get(3)); };
    // rotation * p + translation, in Matrix3's order ((r0 p.x + r1 p.y) + r2 p.z) + t.
    auto toWorld = [](const __m128 r[3][3], const __m128 p[3], const __m128 t[3]) {
        V4 out;
        __m128* o[3] = {&out.x, &out.y, &out.z};
        for (int row = 0; row < 3; ++row) {
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r[row][0], p[0]), _mm_mul_ps(r[row][1], p[1])),
                                          _mm_mul_ps(r[row][2], p[2]));
            *o[row] = _mm_add_ps(sum, t[row]);
        }
        return out;
    };
    __m128 ra[3][3], rb[3][3], ta[3], tb[3], pA[3], pB[3], mm[3], linA[3], angA[3], linB[3], angB[3], td[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            ra[i][j] = lanes([&](int l) { return pa[l]->coordinateFrame.rotation[i][j]; });
            rb[i][j] = lanes([&](int l) { return pb[l]->coordinateFrame.rotation[i][j]; });
        }
        ta[i] = lanes([&](int l) { return pa[l]->coordinateFrame.translation[i]; });
        tb[i] = lanes([&](int l) { return pb[l]->coordinateFrame.translation[i]; });
        linA[i] = lanes([&](int l) { return pa[l]->velocity.linear[i]; });
        angA[i] = lanes([&](int l) { return pa[l]->velocity.angular[i]; });
        linB[i] = lanes([&](int l) { return pb[l]->velocity.linear[i]; });
        angB[i] = lanes([&](int l) { return pb[l]->velocity.angular[i]; });
        pA[i] = lanes([&](int l) { return (*four[l]->geoPair.pointA)[i]; });
        pB[i] = lanes([&](int l) { return (*four[l]->geoPair.pointB)[i]; });
        td[i] = lanes([&](int l) { return four[l]->tangentDisplacement[i]; });
        mm[i] = lanes([&](int l) { return faceColumn(*pb[l], four[l]->geoPair.paramB.index, i); });
    }
    const __m128 stiffness = lanes([&](int l) { return four[l]->stiffness; });
    const __m128 elastic = lanes([&](int l) { return four[l]->elasticStiffness; });
    const __m128 fric = lanes([&](int l) { return four[l]->friction; });
    const __m128 ref = lanes([&](int l) { return four[l]->penetrationRef; });
    const __m128 lagPrev = lanes([&](int l) { return four[l]->penetrationLag; });
    const __m128 normal0 = lanes([&](int l) { return four[l]->normalForce; });
    const __m128 zero = _mm_setzero_ps();
    const V4 n = {mm[0], mm[1], mm[2]};
    const V4 point = toWorld(ra, pA, ta);
    const __m128 d = dot(n, sub(toWorld(rb, pB, tb), point));
    // Not (d >= 0), as the scalar test: a NaN depth counts as touching there too.
    const __m128 touching = _mm_cmpnge_ps(d, zero);

    // velocityAt(B) - velocityAt(A): linear + angular x (point - translation).
    const V4 armB = sub(point, {tb[0], tb[1], tb[2]});
    const V4 armA = sub(point, {ta[0], ta[1], ta[2]});
    const V4 vB = add({linB[0], linB[1], linB[2]}, cross({angB[0], angB[1], angB[2]}, armB));
    const V4 vA = add({linA[0], linA[1], linA[2]}, cross({angA[0], angA[1], angA[2]}, armA));
    const V4 v = sub(vB, vA);
    const __m128 vn = dot(v, n);
    const V4 vt = sub(v, scale(n, vn));

    V4 t = add({td[0], td[1], td[2]}, scale(vt, _mm_set1_ps(dt)));
    const __m128 kt = _mm_mul_ps(_mm_set1_ps(0.2f), stiffness);
    const __m128 limit = _mm_mul_ps(kt, _mm_sqrt_ps(dot(t, t)));
    const __m128 held = _mm_mul_ps(fric, normal0);
    const __m128 slip = _mm_and_ps(_mm_cmplt_ps(held, limit), _mm_cmpgt_ps(limit, _mm_set1_ps(1e-8f)));
    t = select(slip, scale(t, _mm_div_ps(held, limit)), t);
    t = sub(t, scale(n, dot(t, n)));

    const __m128 hundredth = _mm_set1_ps(0.01f), keep = _mm_set1_ps(0.999f);
    const __m128 relaxedLag = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(lagPrev, hundredth), keep), hundredth);
    const __m128 relaxedRef = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(ref, hundredth), keep), hundredth);
    const __m128 lagSet = _mm_cmpneq_ps(lagPrev, zero);
    const __m128 refSet = _mm_cmpneq_ps(ref, zero);
    const __m128 lag = select(lagSet, relaxedLag, select(refSet, d, zero));
    const __m128 newRef = select(refSet, relaxedRef, d);
    const __m128 k = select(_mm_cmplt_ps(vn, zero), stiffness, elastic);
    const __m128 normal = select(_mm_cmplt_ps(lag, d), zero, _mm_mul_ps(_mm_sub_ps(newRef, d), k));
    const V4 force = sub(scale(n, normal), scale(t, kt));

    alignas(16) float out[12][4];
    const __m128 results[12] = {_mm_and_ps(touching, newRef), _mm_and_ps(touching, lag), _mm_and_ps(touching, normal),
                                t.x, t.y, t.z, force.x, force.y, force.z, point.x, point.y, point.z};
    for (int r = 0; r < 12; ++r)
        _mm_store_ps(out[r], results[r]);
    const int touchingLanes = _mm_movemask_ps(touching);
    for (int l = 0; l < 4; ++l) {
        ContactConnector* c = four[l];
        // A separated lane resets its spring and keeps its friction displacement.
        c->penetrationRef = out[0][l];
        c->penetrationLag = out[1][l];
        c->normalForce = out[2][l];
        Slot& slot = slots[l];
        if (!(touchingLanes & (1 << l))) {
            slot.state = Slot::Separated;
            continue;
        }
        c->tangentDisplacement = V3D::Vector3(out[3][l], out[4][l], out[5][l]);
        slot.force = V3D::Vector3(out[6][l], out[7][l], out[8][l]);
        slot.point = V3D::Vector3(out[9][l], out[10][l], out[11][l]);
        slot.state = Slot::Touching;
    }
}

void ContactConnector::computeForce(float dt, bool) {
    if (evaluate(dt))
        countEvaluations(1, 0);
    else
        countEvaluations(0, 1);
}

}  // namespace VNT
