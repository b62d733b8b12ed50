/*
 * Moves a group of parts as one body and finds places for it where it collides with nothing. A
 * drag starts by cutting the group's joints and flagging its parts, then shifts them in steps with
 * a collision test after each, and ends by joining them again. The group is held by weak
 * references and filtered anew by each operation, so parts that are deleted or leave the world
 * drop out. The idle flag records whether a drag is open; the destructor rejoins the group if it
 * is.
 */
#include "editing/PartGroupMover.h"

#include "editing/Grid.h"
#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "V3D/Plane.h"
#include "world/model/Workspace.h"
#include "world/parts/GroupMover.h"
#include "world/parts/PartInstance.h"

#include <cmath>

namespace VNT {

namespace {

// Slightly below zero, so a group resting on y = 0 with a small rounding error is not taken as
// sunk: a bottom at -0.005 passes, one at -0.02 collides.
const float kFloor = -0.01f;
const float kBrick = 1.2f;
const float kFine = 0.1f;
const float kPickLength = 2048.0f;
// A vertical search never takes more steps than this (a group a thousand
// bricks high would need them); it stops where it is.
const int kMaxSteps = 100000;
// The interval of the collision-free search halves at every step; after
// this many the lattice has long run out.
const int kMaxHalvings = 200;

bool isFinite(const V3D::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float lengthSquared(const V3D::Vector3& v) { return v.dot(v); }

}  // namespace

// The contact manager is looked up once, here. It stays null without a workspace or world, and
// mouse points then come from the ground plane alone.
PartGroupMover::PartGroupMover(const std::shared_ptr<Instance>& primary, const std::vector<Instance*>& instances,
                               Workspace* workspace)
    : primary(primary),
      workspace(workspace),
      contactManager(workspace && workspace->getWorld() ? workspace->getWorld()->getContactManager() : nullptr) {
    for (Instance* instance : instances) {
        if (!instance)
            continue;
        std::vector<std::shared_ptr<PartInstance>> found;
        collectParts(instance, found);
        for (const auto& part : found)
            parts.push_back(part);
    }
}

PartGroupMover::PartGroupMover(const std::shared_ptr<Instance>& primary,
                               const std::vector<std::weak_ptr<PartInstance>>& parts, Workspace* workspace)
    : primary(primary),
      parts(parts),
      workspace(workspace),
      contactManager(workspace && workspace->getWorld() ? workspace->getWorld()->getContactManager() : nullptr) {}

PartGroupMover::~PartGroupMover() {
    if (!idle)
        rejoin();
}

// The pointers returned are borrowed: the locks end inside the loop, so a caller must not keep
// them across anything that could delete a part.
std::vector<PartInstance*> PartGroupMover::liveParts() const {
    std::vector<PartInstance*> live;
    for (const auto& weak : parts)
        if (std::shared_ptr<PartInstance> part = weak.lock())
            if (part->isInWorld())
                live.push_back(part.get());
    return live;
}

std::vector<Primitive*> PartGroupMover::livePrimitives() const {
    std::vector<Primitive*> primitives;
    for (PartInstance* part : liveParts())
        primitives.push_back(part->getPrimitive());
    return primitives;
}

bool PartGroupMover::hasLiveParts() const { return !liveParts().empty(); }

PartInstance* PartGroupMover::livePrimary() const {
    auto* part = dynamic_cast<PartInstance*>(primary.lock().get());
    return part && part->isInWorld() ? part : nullptr;
}

// An empty group never collides. The floor test comes first and holds even where no part lies
// beneath the group.
bool PartGroupMover::isColliding() const {
    const std::vector<Primitive*> primitives = livePrimitives();
    if (primitives.empty())
        return false;
    if (Math::primitiveExtents(primitives).low().y < kFloor)
        return true;
    return groupOverlaps(primitives, contactManager);
}

void PartGroupMover::cutJoints() {
    const std::vector<Primitive*> primitives = livePrimitives();
    if (primitives.empty() || !workspace || !workspace->getWorld())
        return;
    V3D::Array<Primitive*> list;
    for (Primitive* p : primitives)
        list.append(p);
    workspace->getWorld()->destroyJointsOfGroup(list);
}

void PartGroupMover::setDragging(bool value) {
    for (PartInstance* part : liveParts())
        part->setDragging(value);
}

void PartGroupMover::startDragging() {
    cutJoints();
    setDragging(true);
    // The primary part is kept out of picking while it is dragged; finishDragging clears that
    // again.
    if (PartInstance* part = livePrimary())
        if (workspace)
            workspace->setPickIgnorePart(shared_from(part));
    idle = false;
}

// Repeats the cut and the flags within a drag that is already open. It leaves idle and the pick
// setting alone, so startDragging has to come first.
void PartGroupMover::continueDragging() {
    cutJoints();
    setDragging(true);
}

// Joins, clears the dragging flag and stops a single part. Only parts that
// still exist are touched: one deleted during the move is left alone.
void PartGroupMover::rejoin() {
    const std::vector<PartInstance*> live = liveParts();
    if (!live.empty() && workspace && workspace->getWorld()) {
        V3D::Array<Primitive*> list;
        for (PartInstance* part : live)
            list.append(part->getPrimitive());
        workspace->getWorld()->joinGroup(list);
    }
    for (PartInstance* part : live)
        part->setDragging(false);
    // Both counts matter: a single part is stopped, but the last survivor of a larger group keeps
    // its velocity.
    if (parts.size() == 1 && live.size() == 1) {
        live.front()->setVelocity(V3D::Vector3());
        live.front()->setRotVelocity(V3D::Vector3());
    }
}

void PartGroupMover::finishDragging() {
    if (workspace)
        workspace->setPickIgnoreParts({});
    rejoin();
    const std::vector<Primitive*> primitives = livePrimitives();
    if (!primitives.empty() && workspace) {
        const Extents box = Math::primitiveExtents(primitives);
        const V3D::Vector3 c = box.center();
        // The insertion point is the middle of the group's top: a box from (0, 0, 0) to (4, 1.2,
        // 2) gives (2, 1.2, 1).
        workspace->setInsertPoint(V3D::Vector3(c.x, box.high().y, c.z));
    }
    // Set last, so a throw further up still leaves the rejoining to the destructor.
    idle = true;
}

void PartGroupMover::translate(const V3D::Vector3& delta) {
    if (delta == V3D::Vector3())
        return;
    for (PartInstance* part : liveParts()) {
        // Alignment is read before the move. Parts that were aligned are snapped back to tenths,
        // which keeps rounding errors from adding up over many steps; turned parts move by the
        // plain delta.
        const bool aligned = part->isAligned();
        V3D::CoordinateFrame frame = part->getCoordinateFrame();
        frame.translation += delta;
        if (aligned)
            frame = Math::snapToGrid(frame, kFine);
        part->setCoordinateFrame(frame);
    }
}

void PartGroupMover::step(const V3D::Vector3& delta, V3D::Vector3& total) {
    translate(delta);
    // The total is snapped on every step so that repeated additions of 0.1 stay on tenths in Y.
    // The drag grid also makes its X and Z whole studs.
    total = Math::snapToGrid(total + delta);
}

// Steps up before it tests, so the caller must already know that the group collides. Coarse steps
// are refined by fallBy: a bottom at -1.0 rises to 0.2, sinks through 0.1 and 0.0 to -0.1, where
// it hits the floor, and is raised to 0.0.
void PartGroupMover::riseBy(float amount, V3D::Vector3& total) {
    for (int i = 0; i < kMaxSteps; ++i) {
        step(V3D::Vector3(0.0f, amount, 0.0f), total);
        if (!isFinite(total))
            return;
        if (!isColliding())
            break;
    }
    // Only the coarse call refines. The fine call made by fallBy ends here, which stops the two
    // methods from calling each other without end. The exact comparison works because callers pass
    // the constant itself.
    if (amount == kBrick)
        fallBy(kFine, total);
}

void PartGroupMover::fallBy(float amount, V3D::Vector3& total) {
    for (int i = 0; i < kMaxSteps; ++i) {
        step(V3D::Vector3(0.0f, -amount, 0.0f), total);
        if (!isFinite(total))
            return;
        if (isColliding())
            break;
    }
    riseBy(kFine, total);
}

// A group without live parts has nothing to collide with and would fall
// for ever: it does not search.
V3D::Vector3 PartGroupMover::moveAndSettle(const V3D::Vector3& offset) {
    // The search begins one brick lower than asked, so a group moved along level ground starts out
    // colliding and is lifted back to the same height. Without live parts this trial offset is
    // returned although nothing moved.
    V3D::Vector3 total = Math::toGrid(V3D::Vector3(offset.x, offset.y - kBrick, offset.z), kFine);
    if (!hasLiveParts())
        return total;
    translate(total);
    if (isColliding())
        riseBy(kBrick, total);
    else
        fallBy(kBrick, total);
    return total;
}

// Unlike moveAndSettle this never looks for support: a group that is free at the offset stays
// there, even in mid-air.
V3D::Vector3 PartGroupMover::moveAndLift(const V3D::Vector3& offset) {
    V3D::Vector3 total;
    if (offset != V3D::Vector3()) {
        translate(offset);
        total = offset;
    }
    if (hasLiveParts() && isColliding())
        riseBy(kBrick, total);
    return total;
}

// Bisects between the start, which is assumed to be free and not tested, and the blocked target,
// and returns the offset reached. A free target is taken at once, whatever lies on the way.
V3D::Vector3 PartGroupMover::moveCollisionFree(const V3D::Vector3& target) {
    if (!hasLiveParts())
        return V3D::Vector3();
    V3D::Vector3 c;
    // c is the group's current offset from its start, so each trial moves by the difference only.
    auto goTo = [&](const V3D::Vector3& p) {
        const V3D::Vector3 delta = Math::snapToGrid(p - c);
        if (delta != V3D::Vector3()) {
            translate(delta);
            c = p;
        }
    };
    V3D::Vector3 a;
    V3D::Vector3 b = target;
    goTo(b);
    if (!isColliding())
        return c;
    // b is blocked and a free from here on. The search ends when the trial
    // point reaches b, or when the interval stops shrinking (a target off
    // the lattice can make the trial point snap back onto a).
    for (int i = 0; i < kMaxHalvings; ++i) {
        // The factor lies just above one half so that neighbouring lattice points end the search:
        // between 5 and 6 it gives 5.51, which snaps to 6, the blocked end. With a target of 8 and
        // space up to 5, the trials are 4, 6, 5 and 6, and the group goes back to 5.
        const V3D::Vector3 m = Math::snapToGrid(a + (b - a) * 0.51f);
        goTo(m);
        const bool free = !isColliding();
        if (m == b) {
            if (!free)
                goTo(a);
            return c;
        }
        const float before = lengthSquared(b - a);
        if (free)
            a = m;
        else
            b = m;
        if (!(lengthSquared(b - a) < before))
            break;
    }
    goTo(a);
    return c;
}

void PartGroupMover::rotateGroup(const V3D::Matrix3& rotation) {
    const std::vector<PartInstance*> live = liveParts();
    if (live.empty())
        return;
    const Extents box = Math::primitiveExtents(livePrimitives());
    // The pivot is snapped so that quarter turns keep whole-stud distances whole: a centre at
    // (2.4, 0.6, 3) turns about (2, 0.6, 3). It is fixed before the first part moves, so all parts
    // share it.
    const V3D::CoordinateFrame centre(V3D::Matrix3::identity(), Math::snapToGrid(box.center()));
    const V3D::CoordinateFrame turn(rotation, V3D::Vector3());
    for (PartInstance* part : live)
        part->setCoordinateFrame(centre * turn * (centre.inverse() * part->getCoordinateFrame()));
}

namespace {

// Returns a point on the part's bottom face that lies on its stud lattice for even and odd sizes
// alike. A size of 4 gives offset 0, a size of 3 gives 0.5, so an unturned part 3 wide centred at
// 0.5 has its reference at 1.0.
V3D::CoordinateFrame studReference(PartInstance* part) {
    const V3D::Vector3 size = part->getSize();
    const V3D::Vector3 offset(size.x / 2.0f - std::floor(size.x / 2.0f), -size.y / 2.0f,
                              size.z / 2.0f - std::floor(size.z / 2.0f));
    return part->getCoordinateFrame() * V3D::CoordinateFrame(V3D::Matrix3::identity(), offset);
}

}  // namespace

void PartGroupMover::alignToGrid() {
    PartInstance* first = livePrimary();
    const std::vector<PartInstance*> live = liveParts();
    if (first && !first->isAligned()) {
        const V3D::CoordinateFrame s = studReference(first);
        const V3D::CoordinateFrame snapped = Math::snapToGrid(s, Math::dragGrid());
        for (PartInstance* part : live) {
            // Every part gets the same rigid motion, the one that takes the primary's reference to
            // its snapped place, so the group keeps its shape. s is taken before the loop because
            // the primary may itself be among the parts moved.
            V3D::CoordinateFrame frame = snapped * (s.inverse() * part->getCoordinateFrame());
            frame.rotation.orthonormalize();
            part->setCoordinateFrame(frame);
        }
    }
    // Alignment is asked again here, since the pass above may have changed it. Frames already on
    // tenths are not written back.
    for (PartInstance* part : live) {
        if (!part->isAligned())
            continue;
        const V3D::CoordinateFrame frame = part->getCoordinateFrame();
        const V3D::CoordinateFrame snapped = Math::snapToGrid(frame, kFine);
        if (snapped.translation != frame.translation || snapped.rotation != frame.rotation)
            part->setCoordinateFrame(snapped);
    }
}

V3D::Vector3 PartGroupMover::mousePointOnSurface(const V3D::Ray& ray) const {
    V3D::Vector3 point;
    bool found = false;
    if (contactManager) {
        // The group's own parts are ignored, otherwise the ray would hit the group being dragged
        // instead of the surface behind it.
        const std::vector<Primitive*> own = livePrimitives();
        const std::vector<const Primitive*> ignore(own.begin(), own.end());
        bool inside = false;
        V3D::Vector3 hit;
        if (contactManager->getHitIgnoring(V3D::Ray::fromOriginAndDirection(ray.origin, ray.direction * kPickLength),
                                           ignore, nullptr, hit, inside)) {
            point = hit;
            found = true;
        }
    }
    // Without a hit the ground plane y = 0 is used, and the origin when the ray misses that too.
    // The result is on the drag grid: (3.4, 1.2, 7.6) becomes (3, 1.2, 8).
    if (!found && !Math::intersectRayPlane(ray, V3D::Plane(V3D::Vector3(0.0f, 1.0f, 0.0f), V3D::Vector3()), point))
        point = V3D::Vector3();
    return Math::snapToGrid(point);
}

}  // namespace VNT
