#include "physics/collision/TunnelGuard.h"

#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "V3D/Matrix3.h"

#include <algorithm>
#include <cmath>

namespace VNT {

void TunnelGuard::start(const V3D::Array<Primitive*>& moving) {
    starts.resize(moving.size(), false);
    for (int i = 0; i < moving.size(); ++i) {
        const Extents& e = moving[i]->getStoredFuzzyExtents();
        starts[i] = (e.low() + e.high()) * 0.5f;
    }
}

void TunnelGuard::finish(const V3D::Array<Primitive*>& moving, const Kernel& kernel, ContactManager& contacts) {
    // A body slower than this at the end of the step has not crossed
    // kSweepFrom in it (a part that went through a block kept its speed),
    // nor turned by more than 0.02 radians.
    const float fastLinear = kSweepFrom / kWorldStepDt;
    const float fastAngular = 0.02f / kWorldStepDt;
    walked = 0;
    fast.resize(0, false);
    for (int i = 0; i < kernel.getNumBodies(); ++i) {
        Body* b = kernel.getBody(i);
        const Velocity& v = b->getPVFast().velocity;
        if (!(v.linear.squaredLength() <= fastLinear * fastLinear) ||
            !(v.angular.squaredLength() <= fastAngular * fastAngular))
            fast.append(b);
    }
    if (fast.size() == 0)
        return;
    // Sorted for the look-ups only: which parts are swept does not depend
    // on the order, and they are swept in the order of the world's list.
    Body** first = fast.getCArray();
    std::sort(first, first + fast.size());
    for (int i = 0; i < moving.size() && i < starts.size() && walked < walkPerStep; ++i) {
        Primitive* p = moving[i];
        if (!std::binary_search(first, first + fast.size(), p->getBody()->getRoot()))
            continue;
        const V3D::Vector3 from = starts[i];
        const PV& pv = p->getBody()->getPV();
        const V3D::Vector3 travel = pv.coordinateFrame.translation - from;
        const float reach = travel.length() + pv.velocity.angular.length() * p->getRadius() * kWorldStepDt;
        // A part that crosses more than the guard looks through in one
        // kernel step (thousands of studs per second) is not swept.
        if (!(reach > kSweepFrom) || !(reach < kSweepUpTo) || !p->hasFiniteMotion())
            continue;
        // The anchored blocks near the path: the part's box at both ends.
        const Extents& now = p->getFastFuzzyExtents();
        const Extents swept(now.low().min(now.low() - travel), now.high().max(now.high() - travel));
        near.resize(0, false);
        walked += contacts.getPrimitivesTouchingExtents(swept, p, near);
        for (int k = 0; k < near.size(); ++k) {
            Primitive* block = near[k];
            if (block->isAnchored() && block->getGeometryType() == Geometry::BLOCK && keepOut(p, from, block))
                break;
        }
    }
}

bool TunnelGuard::keepOut(Primitive* part, const V3D::Vector3& from, Primitive* block) {
    const int type = part->getGeometryType();
    if (type != Geometry::BLOCK && type != Geometry::BALL)
        return false;
    const V3D::CoordinateFrame& b = block->getCoordinateFrame();
    const V3D::CoordinateFrame& f = part->getCoordinateFrame();
    const V3D::Matrix3 toBlock = b.rotation.transpose();
    const V3D::Vector3 s0 = toBlock * (from - b.translation);
    const V3D::Vector3 s1 = toBlock * (f.translation - b.translation);
    const V3D::Vector3 blockHalf = block->getSize() * 0.5f;
    // The part's reach from its centre along each of the block's axes.
    V3D::Vector3 reach;
    if (type == Geometry::BALL) {
        reach = V3D::Vector3(1, 1, 1) * part->getRadius();
    } else {
        const V3D::Matrix3 rel = toBlock * f.rotation;
        const V3D::Vector3 half = part->getSize() * 0.5f;
        for (int a = 0; a < 3; ++a)
            reach[a] = std::fabs(rel[a][0]) * half.x + std::fabs(rel[a][1]) * half.y + std::fabs(rel[a][2]) * half.z;
    }
    // The path of the centre against the block grown by the part's reach:
    // the face it came through is the one crossed last on the way in.
    float enter = -1.0f, leave = 2.0f;
    int axis = -1;
    for (int a = 0; a < 3; ++a) {
        const float h = blockHalf[a] + reach[a];
        const float d = s1[a] - s0[a];
        if (std::fabs(s0[a]) < h) {
            if (std::fabs(s1[a]) >= h && d != 0.0f)
                leave = std::min(leave, ((d > 0.0f ? h : -h) - s0[a]) / d);
            continue;
        }
        // Outside on this axis at the start: it must cross the face toward the block.
        if (d == 0.0f || (s0[a] > 0.0f) == (d > 0.0f))
            return false;
        const float near = ((s0[a] > 0.0f ? h : -h) - s0[a]) / d;
        const float far = ((s0[a] > 0.0f ? -h : h) - s0[a]) / d;
        leave = std::min(leave, far);
        if (near > enter) {
            enter = near;
            axis = a;
        }
    }
    if (axis < 0 || enter > 1.0f || enter > leave)
        return false;  // started inside, or passed beside the block
    // A part whose deepest point stopped short of the far face (and whose
    // centre stopped short of the block's middle) is the contact's to push
    // back out.
    const float side = s0[axis] > 0.0f ? 1.0f : -1.0f;
    const float past = std::max(reach[axis] - blockHalf[axis], 0.0f);
    if (side * s1[axis] >= past)
        return false;
    // One that got past it goes back to the face it came through, touching
    // it: the contact then meets it as it meets a part that lands slowly.
    // Left deep inside, the contact would take it for a resting overlap
    // and push it out only as fast as its reference depth relaxes.
    const float touching = blockHalf[axis] + reach[axis];
    Body* root = part->getBody()->getRoot();
    const V3D::Vector3 normal = b.rotation.getColumn(axis) * side;
    PV pv = root->getPV();
    pv.coordinateFrame.translation += normal * (touching - side * s1[axis]);
    const float into = pv.velocity.linear.dot(normal);
    if (into < 0.0f)
        pv.velocity.linear -= normal * into;
    root->setPV(pv);
    return true;
}

}  // namespace VNT
