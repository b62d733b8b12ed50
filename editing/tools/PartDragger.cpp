#include "editing/tools/PartDragger.h"

#include "editing/Grid.h"
#include "editing/PartGroupMover.h"
#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "world/model/Workspace.h"
#include "world/parts/GroupMover.h"
#include "world/parts/PartInstance.h"
#include "world/parts/Surface.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

const float kTouch = 0.01f;
const float kPickLength = 2048.0f;
const float kFar = 1e10f;
const float kClamp = 50.0f;

int axisOf(NormalId face) { return static_cast<int>(face) % 3; }
float signOf(NormalId face) { return static_cast<int>(face) < 3 ? 1.0f : -1.0f; }

V3D::Vector3 halfOf(Primitive* p) { return p->getSize() * 0.5f; }

bool contains(const std::vector<Primitive*>& list, const Primitive* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

// The overlap of the two primitives' world boxes on the axis where they
// overlap least (negative: the gap between them).
float leastOverlap(Primitive* a, Primitive* b) {
    const Extents ea = Math::worldExtents(Extents(-halfOf(a), halfOf(a)), a->getCoordinateFrame());
    const Extents eb = Math::worldExtents(Extents(-halfOf(b), halfOf(b)), b->getCoordinateFrame());
    float least = kFar;
    for (int i = 0; i < 3; ++i)
        least = std::min(least, std::min(ea.high()[i], eb.high()[i]) - std::max(ea.low()[i], eb.low()[i]));
    return least;
}

bool touches(Primitive* a, Primitive* b) {
    const float overlap = leastOverlap(a, b);
    return overlap > -kTouch && !(overlap > kTouch);
}

bool overlapsDeeply(Primitive* a, Primitive* b) { return leastOverlap(a, b) > kTouch; }

// How far a point (object space) lies from the box from -half to +half.
float distanceToBox(const V3D::Vector3& p, const V3D::Vector3& half) {
    V3D::Vector3 d;
    for (int i = 0; i < 3; ++i)
        d[i] = std::max(0.0f, std::fabs(p[i]) - half[i]);
    return d.length();
}

ContactManager* contactManagerOf(Workspace* workspace) {
    return workspace && workspace->getWorld() ? workspace->getWorld()->getContactManager() : nullptr;
}

}  // namespace

NormalId entryFace(const V3D::CoordinateFrame& frame, const V3D::Vector3& half, const V3D::Ray& ray,
                   const std::vector<NormalId>& excluded, V3D::Vector3& point) {
    const V3D::Vector3 o = frame.pointToObjectSpace(ray.origin);
    const V3D::Vector3 d = frame.rotation.transpose() * ray.direction;
    NormalId best = FaceNone;
    float bestDistance = -1.0f;
    for (int f = 0; f < 6; ++f) {
        const NormalId face = static_cast<NormalId>(f);
        if (std::find(excluded.begin(), excluded.end(), face) != excluded.end())
            continue;
        const int a = axisOf(face);
        const float plane = signOf(face) * half[a];
        // The origin must lie on the plane's outer side.
        if (!(signOf(face) * (o[a] - plane) > 0.0f) || d[a] == 0.0f)
            continue;
        const float t = (plane - o[a]) / d[a];
        if (!(t >= 0.0f))
            continue;
        const V3D::Vector3 world = frame.pointToWorldSpace(o + d * t);
        const float distance = (world - ray.origin).length();
        if (distance > bestDistance) {
            bestDistance = distance;
            best = face;
            point = world;
        }
    }
    return best;
}

PartInstance* PartDragger::livePart() const {
    std::shared_ptr<PartInstance> p = part.lock();
    return p && p->isInWorld() ? p.get() : nullptr;
}

void PartDragger::startDragging(Workspace* workspace, const std::shared_ptr<PartInstance>& dragPart,
                                const V3D::Vector3& grab) {
    this->workspace = workspace;
    part = dragPart;
    lastTargetPart.reset();
    target = SurfaceHit();
    dragged = dragPart ? dragPart->getPrimitive() : nullptr;
    if (!dragPart)
        return;
    grabPoint = dragPart->getCoordinateFrame().pointToObjectSpace(grab);
    dragged->setVelocity(V3D::Vector3(), V3D::Vector3());
    // A standard brick lying on its side stands up.
    const V3D::CoordinateFrame frame = dragPart->getCoordinateFrame();
    if (Surface::hasInletBottomAndSmoothSides(dragPart.get()) &&
        Math::closestObjectNormalId(V3D::Vector3(0.0f, 1.0f, 0.0f), frame.rotation) != FaceTop)
        dragPart->setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::identity(), frame.translation));
}

Primitive* PartDragger::pickUnderPointer(const std::vector<Primitive*>& visited, V3D::Vector3& hitPoint) const {
    ContactManager* cm = contactManagerOf(workspace);
    if (!cm)
        return nullptr;
    std::vector<const Primitive*> ignore(visited.begin(), visited.end());
    ignore.push_back(dragged);
    bool inside = false;
    return cm->getHitIgnoring(V3D::Ray::fromOriginAndDirection(ray.origin, ray.direction * kPickLength), ignore,
                              nullptr, hitPoint, inside);
}

PartDragger::SurfaceHit PartDragger::findTarget(const std::vector<Primitive*>& visited) const {
    SurfaceHit hit;
    auto fromPick = [&](Primitive* p, const V3D::Vector3& point) {
        hit.primitive = p;
        hit.face = Math::closestFace(Extents(-halfOf(p), halfOf(p)), p->getCoordinateFrame().pointToObjectSpace(point));
        hit.point = point;
    };
    // 1: the part under the pointer, when it touches the dragged part.
    V3D::Vector3 point;
    Primitive* picked = pickUnderPointer(visited, point);
    if (picked && touches(picked, dragged)) {
        fromPick(picked, point);
        return hit;
    }
    // 2 and 3: the neighbours that touch, then those that overlap, entered
    // by the ray: the one whose entry point lies nearest its box (the
    // neighbour the pointer passes closest to), of two as near the one the
    // ray enters first. The order of the contact list is the history of
    // earlier moves and decides nothing: pointed the same way, the part
    // goes the same way.
    for (int stage = 2; stage <= 3; ++stage) {
        float bestGap = kFar;
        float bestAlong = kFar;
        for (Edge* e = dragged->firstContact(); e; e = dragged->nextContact(e)) {
            Primitive* other = e->otherPrimitive(dragged);
            if (!other || contains(visited, other))
                continue;
            if (stage == 2 ? !touches(other, dragged) : !overlapsDeeply(other, dragged))
                continue;
            V3D::Vector3 entry;
            const NormalId face = entryFace(other->getCoordinateFrame(), halfOf(other), ray, {}, entry);
            if (face == FaceNone)
                continue;
            const float gap = distanceToBox(other->getCoordinateFrame().pointToObjectSpace(entry), halfOf(other));
            const float along = (entry - ray.origin).length();
            if (!(gap < bestGap || (gap == bestGap && along < bestAlong)))
                continue;
            bestGap = gap;
            bestAlong = along;
            hit.primitive = other;
            hit.face = face;
            hit.point = entry;
        }
        if (hit.primitive)
            return hit;
    }
    // 4: the part under the pointer.
    if (picked)
        fromPick(picked, point);
    return hit;
}

bool PartDragger::place(PartInstance* dragPart) {
    const V3D::CoordinateFrame t = target.primitive->getCoordinateFrame();
    const V3D::Vector3 n = t.rotation.getColumn(axisOf(target.face)) * signOf(target.face);
    // Turn the part onto the target's axes.
    V3D::CoordinateFrame frame = dragPart->getCoordinateFrame();
    V3D::Matrix3 r = t.rotation * Math::snapToAxes(t.rotation.transpose() * frame.rotation);
    r.orthonormalize();
    frame.rotation = r;
    dragPart->setCoordinateFrame(frame);
    contactFace = Math::closestObjectNormalId(-n, r);
    // The point of the contact face's plane under the grab point, along the
    // ray.
    const V3D::Vector3 size = dragPart->getSize();
    const V3D::Vector3 d = r.transpose() * ray.direction;
    const int a = axisOf(contactFace);
    contactPoint = V3D::Vector3::inf();
    if (d[a] != 0.0f) {
        const float s = (signOf(contactFace) * size[a] * 0.5f - grabPoint[a]) / d[a];
        contactPoint = grabPoint + d * s;
    }
    for (int i = 0; i < 3; ++i)
        contactPoint[i] = std::min(std::max(contactPoint[i], -kClamp * size[i]), kClamp * size[i]);
    const V3D::Vector3 before = target.studOffset;
    layOnTarget(dragPart, frame);
    // Under a steep ray that point lies beyond the contact face's edge (a
    // brick grabbed on its top and seen from close above meets its bottom
    // plane more than half its depth towards the camera), so the face lies
    // beside the point under the pointer, and the stud snap can push it off
    // a target no deeper than the part. The part is then laid with the
    // nearest point of the face itself on the target point instead.
    if (!contactFaceOnTarget(dragPart)) {
        for (int i = 0; i < 3; ++i) {
            const float half = size[i] * 0.5f;
            if (i != a)
                contactPoint[i] = std::min(std::max(contactPoint[i], -half), half);
        }
        layOnTarget(dragPart, frame);
    }
    return target.studOffset != before;
}

void PartDragger::layOnTarget(PartInstance* dragPart, V3D::CoordinateFrame frame) {
    const V3D::CoordinateFrame t = target.primitive->getCoordinateFrame();
    const V3D::Vector3 size = dragPart->getSize();
    frame.translation = target.point - frame.rotation * contactPoint;
    dragPart->setCoordinateFrame(frame);
    // Whole studs from the target face's first corner.
    const V3D::Vector3 targetHalf = halfOf(target.primitive);
    const V3D::Vector3 targetCorner =
        t.pointToWorldSpace(Extents(-targetHalf, targetHalf).getFaceCorners(target.face)[0]);
    const V3D::Vector3 ownCorner =
        frame.pointToWorldSpace(Extents(-size * 0.5f, size * 0.5f).getFaceCorners(contactFace)[0]);
    const V3D::Vector3 offset = t.rotation.transpose() * (ownCorner - targetCorner);
    const V3D::Vector3 rounded = offset.round();
    frame.translation += t.rotation * (rounded - offset);
    dragPart->setCoordinateFrame(frame);
    target.studOffset = rounded;
}

bool PartDragger::contactFaceOnTarget(PartInstance* dragPart) const {
    const V3D::CoordinateFrame t = target.primitive->getCoordinateFrame();
    const V3D::Vector3 targetHalf = halfOf(target.primitive);
    const V3D::Vector3 half = dragPart->getSize() * 0.5f;
    const V3D::CoordinateFrame frame = dragPart->getCoordinateFrame();
    Extents contact;
    for (int i = 0; i < 4; ++i) {
        const V3D::Vector3 c =
            t.pointToObjectSpace(frame.pointToWorldSpace(Extents(-half, half).getFaceCorners(contactFace)[i]));
        contact = Math::unionOf(contact, Extents(c, c));
    }
    const int a = axisOf(target.face);
    for (int i = 0; i < 3; ++i) {
        if (i == a)
            continue;
        const float overlap = std::min(contact.high()[i], targetHalf[i]) - std::max(contact.low()[i], -targetHalf[i]);
        if (!(overlap > kTouch))
            return false;
    }
    return true;
}

bool PartDragger::check(PartInstance* dragPart, bool& moved) {
    std::vector<NormalId> tried{target.face};
    while (!contactFaceOnTarget(dragPart)) {
        V3D::Vector3 point;
        const NormalId face =
            entryFace(target.primitive->getCoordinateFrame(), halfOf(target.primitive), ray, tried, point);
        if (face == FaceNone)
            return false;
        tried.push_back(face);
        target.face = face;
        target.point = point;
        target.studOffset = V3D::Vector3::inf();
        moved = place(dragPart);
    }
    if (groupOverlaps({dragged}, contactManagerOf(workspace)))
        return false;
    V3D::Vector3 hitPoint;
    Primitive* nearer = pickUnderPointer({}, hitPoint);
    if (nearer && nearer != target.primitive && (hitPoint - ray.origin).length() < (target.point - ray.origin).length())
        return false;
    const V3D::Vector3 grabWorld = dragPart->getCoordinateFrame().pointToWorldSpace(grabPoint);
    return !((grabWorld - ray.origin).length() < kCameraDistance);
}

bool PartDragger::drag(const V3D::Ray& mouseRay) {
    PartInstance* dragPart = livePart();
    if (!dragPart)
        return false;
    std::shared_ptr<PartInstance> last = lastTargetPart.lock();
    target.primitive = last && last->isInWorld() ? last->getPrimitive() : nullptr;
    ray = mouseRay;
    const V3D::CoordinateFrame start = dragPart->getCoordinateFrame();
    std::vector<Primitive*> visited;
    if (target.primitive) {
        // Slide along the same face: the point moves to where the ray meets
        // its plane.
        const V3D::CoordinateFrame t = target.primitive->getCoordinateFrame();
        const V3D::Vector3 o = t.pointToObjectSpace(ray.origin);
        const V3D::Vector3 d = t.rotation.transpose() * ray.direction;
        const int a = axisOf(target.face);
        if (target.face != FaceNone && d[a] != 0.0f) {
            const float s = (signOf(target.face) * halfOf(target.primitive)[a] - o[a]) / d[a];
            if (s >= 0.0f) {
                const V3D::Vector3 onPlane = o + d * s;
                target.point = t.pointToWorldSpace(onPlane);
                // The pointer has left the face: the part follows whatever
                // the pointer shows now rather than hanging on the face's
                // plane beside it (dragged from one brick's side onto the
                // top of its neighbour, it would otherwise stay on the
                // neighbour's side).
                if (!(distanceToBox(onPlane, halfOf(target.primitive)) < kTouch))
                    target = findTarget(visited);
            }
        }
    } else {
        target = findTarget(visited);
    }
    while (target.primitive && !contains(visited, target.primitive)) {
        visited.push_back(target.primitive);
        bool moved = place(dragPart);
        if (check(dragPart, moved)) {
            PartInstance* held = PartInstance::fromPrimitive(target.primitive);
            lastTargetPart = held ? std::static_pointer_cast<PartInstance>(shared_from(held)) : nullptr;
            return moved;
        }
        target = findTarget(visited);
    }
    dragPart->setCoordinateFrame(start);
    if (groupOverlaps({dragged}, contactManagerOf(workspace))) {
        PartGroupMover alone(nullptr, std::vector<std::weak_ptr<PartInstance>>{part}, workspace);
        alone.moveAndLift(V3D::Vector3());
    }
    lastTargetPart.reset();
    return false;
}

}  // namespace VNT
