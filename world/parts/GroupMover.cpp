/*
 * Places a group of parts as one rigid whole, clear of other primitives and of the ground at
 * height zero. Free functions test and lift bare primitives, and the mover class does the same
 * through the parts themselves. Its constructor brings the parts into the world and reports them
 * to the root as moving; callers may then align and move them any number of times. Finishing, by
 * call or by destruction, ends that state and sets the root's insert point.
 */
#include "world/parts/GroupMover.h"

#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "world/model/RootInstance.h"
#include "world/parts/Bounds.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

const float kLiftStep = 1.2f;
// Boxes that sink into each other by no more than this still count as merely touching, so parts
// can rest on one another.
const float kOverlapTolerance = 0.01f;
const float kGroundTolerance = -0.01f;
// A group never travels further than this while it is lifted or dropped.
const int kMaxSteps = 1000;

// A turned part is judged by its axis-aligned box, so it can count as overlapping where its real
// shape does not.
V3D::AABox boundsOf(Primitive* p) { return Bounds::transformed(p->getCoordinateFrame(), Bounds::ofSize(p->getSize())); }

bool boxesOverlap(const V3D::AABox& a, const V3D::AABox& b) {
    // One axis without enough overlap is enough to keep the boxes apart.
    for (int i = 0; i < 3; ++i)
        if (std::min(a.high()[i], b.high()[i]) - std::max(a.low()[i], b.low()[i]) <= kOverlapTolerance)
            return false;
    return true;
}

bool anyBelowGround(const std::vector<Primitive*>& primitives) {
    for (Primitive* p : primitives)
        if (boundsOf(p).low().y < kGroundTolerance)
            return true;
    return false;
}

void movePrimitives(const std::vector<Primitive*>& primitives, const V3D::Vector3& delta) {
    for (Primitive* p : primitives) {
        const V3D::CoordinateFrame f = p->getCoordinateFrame();
        p->setCoordinateFrame(V3D::CoordinateFrame(f.rotation, f.translation + delta));
    }
}

}  // namespace

bool groupOverlaps(const std::vector<Primitive*>& primitives, ContactManager* contactManager) {
    if (!contactManager)
        return false;
    V3D::Array<Primitive*> candidates;
    for (Primitive* p : primitives) {
        // Emptied for each primitive, so candidates of the last one are not tested against this
        // one.
        candidates.resize(0, false);
        contactManager->getPrimitivesTouchingExtents(p->getFastFuzzyExtents(), p, candidates);
        const V3D::AABox box = boundsOf(p);
        for (int i = 0; i < candidates.size(); ++i) {
            Primitive* other = candidates[i];
            // Members of the group may overlap each other; only outsiders count.
            if (std::find(primitives.begin(), primitives.end(), other) != primitives.end())
                continue;
            if (boxesOverlap(box, boundsOf(other)))
                return true;
        }
    }
    return false;
}

// Returns the whole displacement, the given move included: a zero move followed by two lifts gives
// (0, 2.4, 0). After 1000 steps it gives up and returns the 1200 climbed, clear or not.
V3D::Vector3 liftClear(const std::vector<Primitive*>& primitives, const V3D::Vector3& move,
                       ContactManager* contactManager) {
    V3D::Vector3 total = move;
    if (move != V3D::Vector3())
        movePrimitives(primitives, move);
    for (int step = 0; step < kMaxSteps; ++step) {
        if (!groupOverlaps(primitives, contactManager) && !anyBelowGround(primitives))
            break;
        movePrimitives(primitives, V3D::Vector3(0.0f, kLiftStep, 0.0f));
        total.y += kLiftStep;
    }
    return total;
}

// The root must be non-null and have a world, as both are dereferenced at once.
GroupMover::GroupMover(const std::vector<std::shared_ptr<PartInstance>>& parts, RootInstance* root)
    : parts(parts), root(root), contactManager(root->getWorld()->getContactManager()) {
    // A part still waiting to enter the world (World::kAwakeForEntry)
    // overlaps nothing: it enters first, or the group would be placed
    // inside what is there (a character spawned behind a crowd would also
    // stand frozen in the air).
    for (const auto& part : parts) {
        part->enterWorldNow();
        primitives.push_back(part->getPrimitive());
    }
    root->setMovingParts(parts);
}

GroupMover::~GroupMover() {
    if (!finished)
        finish();
}

void GroupMover::shift(const V3D::Vector3& delta) {
    for (const auto& part : parts) {
        const V3D::CoordinateFrame f = part->getCoordinateFrame();
        part->setCoordinateFrame(V3D::CoordinateFrame(f.rotation, f.translation + delta));
    }
}

bool GroupMover::overlaps() const {
    // Only parts that lie in the root's world meet other parts.
    return (!primitives.empty() && primitives.front()->getWorld()) ? groupOverlaps(primitives, contactManager) : false;
}

bool GroupMover::belowGround() const { return anyBelowGround(primitives); }

void GroupMover::alignToGrid() {
    if (parts.empty())
        return;
    PartInstance* first = parts.front().get();
    const V3D::Vector3 size = first->getSize();
    // Shifts the snapped point to the part's underside and, for odd widths, half a cell sideways
    // so that the edges land on grid lines. Size (3, 1.2, 4) gives (0.5, -0.6, 0).
    const V3D::CoordinateFrame offset(V3D::Matrix3::identity(),
                                      V3D::Vector3(size.x / 2.0f - std::floor(size.x / 2.0f), -size.y / 2.0f,
                                                   size.z / 2.0f - std::floor(size.z / 2.0f)));
    const V3D::CoordinateFrame reference = first->getCoordinateFrame() * offset;
    const V3D::CoordinateFrame snapped = Math::snapToGrid(reference, V3D::Vector3(1.0f, 0.1f, 1.0f));
    if (snapped == reference)
        return;
    // The whole group turns and shifts with its first part.
    const V3D::CoordinateFrame change = snapped * reference.inverse();
    for (const auto& part : parts)
        part->setCoordinateFrame(change * part->getCoordinateFrame());
}

void GroupMover::moveBy(const V3D::Vector3& offset, Rule rule) {
    if (parts.empty())
        return;
    const V3D::Vector3 up(0.0f, kLiftStep, 0.0f);
    if (rule == LIFT) {
        shift(offset);
        for (int step = 0; step < kMaxSteps && (overlaps() || belowGround()); ++step)
            shift(up);
        return;
    }
    // Drop: start one step below the aim, then rise out of anything hit or
    // fall until the next step down would hit something.
    V3D::Vector3 start = offset - up;
    // The height of the shift is rounded to tenths: an aim of 5.03 less 1.2 is 3.83 and becomes
    // 3.8.
    start.y = std::round(start.y * 10.0f) / 10.0f;
    shift(start);
    if (overlaps() || belowGround()) {
        for (int step = 0; step < kMaxSteps && (overlaps() || belowGround()); ++step)
            shift(up);
        return;
    }
    // The last step down is undone when it hits, so the group ends at the last clear height, up to
    // one step above the obstacle. With nothing below it stops after 1000 steps.
    for (int step = 0; step < kMaxSteps; ++step) {
        shift(-up);
        if (overlaps() || belowGround()) {
            shift(up);
            return;
        }
    }
}

void GroupMover::finish() {
    // Set first, so the destructor does not finish a second time.
    finished = true;
    root->setMovingParts({});
    if (parts.empty())
        return;
    V3D::AABox box = Bounds::empty();
    for (const auto& part : parts)
        box = Bounds::merge(box, part->getWorldExtents());
    const V3D::Vector3 c = Bounds::center(box);
    // The insert point is the middle of the group's top: a box from (0, 0, 0) to (4, 3, 2) gives
    // (2, 3, 1).
    root->setInsertPoint(V3D::Vector3(c.x, box.high().y, c.z));
}

}  // namespace VNT
