#include "physics/joints/FacePlanes.h"

#include "physics/geometry/Extents.h"
#include "physics/Primitive.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

// Turned primitives are compared with every other one; beyond this many the
// index is not used at all.
const std::size_t kMostTurned = 64;

// The half extent of p along world axis a (its axes lie along the world's).
float halfAlong(Primitive* p, int a) {
    const V3D::Matrix3& r = p->getCoordinateFrame().rotation;
    const V3D::Vector3 half = p->getSize() * 0.5f;
    return std::fabs(r[a][0]) * half.x + std::fabs(r[a][1]) * half.y + std::fabs(r[a][2]) * half.z;
}

}  // namespace

bool FacePlanes::alongWorldAxes(Primitive* p) {
    const V3D::Matrix3& r = p->getCoordinateFrame().rotation;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (r[i][j] != 0.0f && r[i][j] != 1.0f && r[i][j] != -1.0f)
                return false;
    return true;
}

FacePlanes::FacePlanes(const V3D::Array<Primitive*>& primitives) {
    float magnitude = 0.0f;
    for (int i = 0; i < primitives.size() && usable; ++i) {
        Primitive* p = primitives[i];
        if (!alongWorldAxes(p)) {
            turned.push_back(p);
            usable = turned.size() <= kMostTurned;
            continue;
        }
        const V3D::Vector3 c = p->getCoordinateFrame().translation;
        for (int a = 0; a < 3; ++a) {
            const float h = halfAlong(p, a);
            planes[a][1].push_back(c[a] + h);
            planes[a][0].push_back(c[a] - h);
            magnitude = std::max(magnitude, std::fabs(c[a]) + h);
        }
    }
    for (auto& axis : planes)
        for (auto& side : axis)
            std::sort(side.begin(), side.end());
    // The makers' largest plane tolerance (0.05), with room for the rounding
    // of the coordinates they compute the faces from.
    tolerance = 0.06f + 1e-5f * magnitude;
    usable = usable && std::isfinite(tolerance);
}

bool FacePlanes::partnerWithin(int axis, bool facingUp, float at) const {
    const std::vector<float>& list = planes[axis][facingUp ? 1 : 0];
    const auto first = std::lower_bound(list.begin(), list.end(), at - tolerance);
    return first != list.end() && *first <= at + tolerance;
}

bool FacePlanes::mayJoin(Primitive* p) {
    if (!usable || !alongWorldAxes(p))
        return true;
    const Extents& box = p->getFastFuzzyExtents();
    for (Primitive* t : turned)
        if (t != p && box.intersectsWithMargin(t->getFastFuzzyExtents(), 0.05f))
            return true;
    const V3D::Vector3 c = p->getCoordinateFrame().translation;
    for (int a = 0; a < 3; ++a) {
        const float h = halfAlong(p, a);
        // The upper face meets a face turned down at its height, and the lower a face turned up.
        if (partnerWithin(a, false, c[a] + h) || partnerWithin(a, true, c[a] - h))
            return true;
    }
    return false;
}

}  // namespace VNT
