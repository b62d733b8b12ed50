/*
 * Turns pairs of primitives that come to share a cell into contacts, and walks the same cells to
 * answer box queries and ray casts. Moves go to the spatial hash; a new pair reaches onNewPair,
 * which builds a contact in a slot and hands it to the world, and a lost pair reaches
 * onPairRemoved, which takes it out again and frees the slot. liveContacts bounds how many new
 * pairs are accepted, while contactsMade only grows, so a move can be charged for what it created.
 * Box queries share one scratch list and one set of stamps, so two must not run at once on a
 * manager.
 */
#include "physics/collision/ContactManager.h"

#include "physics/collision/BallBallContact.h"
#include "physics/collision/BallBlockContact.h"
#include "physics/collision/BlockBlockContact.h"
#include "physics/collision/HitTestFilter.h"
#include "physics/collision/SpatialHash.h"
#include "physics/geometry/Extents.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/KernelWorkers.h"
#include "physics/Primitive.h"
#include "physics/stages/ClumpStage.h"
#include "physics/stages/SleepStage.h"
#include "physics/World.h"
#include "V3D/AABox.h"
#include "V3D/CollisionDetection.h"
#include "core/StandardOut.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <type_traits>

namespace VNT {

namespace {

constexpr std::size_t kContactSlot =
    std::max(sizeof(BlockBlockContact), std::max(sizeof(BallBlockContact), sizeof(BallBallContact)));
// A world holds a contact per broadphase pair: the members of every kind
// pack into nine words (see Edge and Contact).
static_assert(kContactSlot == 9 * sizeof(void*), "a contact fills nine words");

// A contact of the kind the shapes need, made by make(type).
template <class Make>
auto contactFor(Primitive*& a, Primitive*& b, Make make) -> decltype(make(static_cast<BallBallContact*>(nullptr))) {
    // Sorting by type leaves three combinations to test instead of four. a and b are references to
    // the very pointers make captured, so the swap reaches the constructor too: a block and a ball
    // arrive there as ball and block.
    if (a->getGeometryType() > b->getGeometryType())
        std::swap(a, b);
    const std::int32_t ta = a->getGeometryType(), tb = b->getGeometryType();
    // The null pointers carry nothing but a type, which make reads with decltype; they must not be
    // dereferenced.
    if (ta == Geometry::BALL && tb == Geometry::BALL)
        return make(static_cast<BallBallContact*>(nullptr));
    if (ta == Geometry::BALL && tb == Geometry::BLOCK)
        return make(static_cast<BallBlockContact*>(nullptr));
    if (ta == Geometry::BLOCK && tb == Geometry::BLOCK)
        return make(static_cast<BlockBlockContact*>(nullptr));
    return nullptr;  // the empty shape touches nothing
}

}  // namespace

// Members are set in the order the class declares them, so the slots exist before the hash does,
// but the world member has no value yet: the hash is given the parameter.
ContactManager::ContactManager(World* world)
    : contacts(kContactSlot, 1024), spatialHash(std::make_unique<SpatialHash>(world, this)), world(world) {}

ContactManager::~ContactManager() {
    // The hash was given a pointer to this manager, so it goes while the other members are still
    // whole. The contacts were built by placement new, so their destructors have to be called by
    // hand.
    spatialHash.reset();
    contacts.forEachInUse([](void* slot) { static_cast<Contact*>(slot)->~Contact(); });
}

std::int32_t ContactManager::entryCount() const { return spatialHash->getEntryCount(); }

std::int32_t ContactManager::maxBucketSize() const { return spatialHash->getMaxBucketSize(); }

void ContactManager::insertPrimitive(Primitive* p) { spatialHash->insertPrimitive(p); }

void ContactManager::removePrimitive(Primitive* p) { spatialHash->removePrimitive(p); }

void ContactManager::onPrimitiveMoved(Primitive* p) { spatialHash->updatePrimitive(p, p->getFastFuzzyExtents()); }

std::int64_t ContactManager::movePrimitive(Primitive* p, std::int32_t allowance) {
    const std::int64_t before = contactsMade;
    spatialHash->updatePrimitive(p, p->getStoredFuzzyExtents());
    // The allowance is per move and what is left of it does not carry over: with an allowance of
    // 4, a move that makes 7 contacts is charged 3, and one that makes 2 is charged 0, not -2.
    return std::max<std::int64_t>(0, contactsMade - before - allowance);
}

std::int64_t ContactManager::onPrimitivesMoved(const V3D::Array<Primitive*>& moving, KernelWorkers* pool,
                                               std::int32_t allowance) {
    const int n = moving.size();
    std::int64_t charge = 0;
    if (!pool) {
        // Each update reads the primitive's cells and its extents, scattered
        // over the heap: they are fetched a few primitives ahead.
        for (int i = 0; i < n; ++i) {
            // The last eight primitives have nothing eight places ahead of them, so they skip the
            // prefetch and the list is not read past its end.
            if (i + 8 < n) {
                const Primitive* ahead = moving[i + 8];
                __builtin_prefetch(&ahead->cellBox);
                __builtin_prefetch(&ahead->getStoredFuzzyExtents());
            }
            charge += movePrimitive(moving[i], allowance);
        }
        return charge;
    }
    // Moving one primitive changes no other's level or cells, so the
    // answers found ahead hold through the moves.
    cellsChanged.resize(static_cast<std::size_t>(n));
    // Each primitive has a byte of its own, so threads working on different ranges never write the
    // same memory and need no lock. The loop after run reads these bytes, so run must not return
    // before every range is done.
    std::uint8_t* changed = cellsChanged.data();
    Primitive* const* items = moving.getCArray();
    pool->run(n, [items, changed](int begin, int end) {
        for (int i = begin; i < end; ++i)
            changed[i] = SpatialHash::cellsChange(items[i], items[i]->getStoredFuzzyExtents()) ? 1 : 0;
    });
    // The moves stay on this thread because they make contacts and change the counters and slots,
    // which have no lock. List order makes the result independent of how the ranges were split.
    for (int i = 0; i < n; ++i)
        if (changed[i])
            charge += movePrimitive(items[i], allowance);
    return charge;
}

std::unique_ptr<Contact> ContactManager::createContact(Primitive* a, Primitive* b) {
    return contactFor(a, b, [&](auto* kind) -> std::unique_ptr<Contact> {
        // This contact is on the heap and belongs to the caller. It is not in liveContacts and
        // must not be passed to end, which would release it as a slot.
        return std::make_unique<std::remove_pointer_t<decltype(kind)>>(a, b);
    });
}

Contact* ContactManager::makeContact(Primitive* a, Primitive* b) {
    return contactFor(a, b, [&](auto* kind) -> Contact* {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        static_assert(sizeof(Kind) <= kContactSlot, "every contact kind fits a slot");
        // The contact is counted here, but the world does not know it until adopt. For an empty
        // shape this lambda never runs, so no slot is taken and no counter moves.
        Contact* c = new (contacts.allocate()) Kind(a, b);
        ++liveContacts;
        ++contactsMade;
        return c;
    });
}

void ContactManager::adopt(Contact* c) { world->insertContact(c); }

void ContactManager::end(Edge* e) {
    // The world lets go first, while the contact is still a whole object. Once the slot is
    // released a later makeContact may reuse it, so no pointer to the contact may be kept past
    // this call.
    world->removeContact(e);
    Contact* c = static_cast<Contact*>(e);
    c->~Contact();
    contacts.release(c);
    --liveContacts;
}

void ContactManager::onNewPair(Primitive* a, Primitive* b) {
    // A refused pair leaves no record here, so onPairRemoved must cope with pairs that never had a
    // contact.
    if (liveContacts >= kMaxContacts) {
        if (!warnedFull) {
            warnedFull = true;
            StandardOut::singleton()->print(MessageType::Warning,
                                            "The world holds %d contacts, the most it can: parts that come to "
                                            "share space from now on pass through each other",
                                            static_cast<int>(kMaxContacts));
        }
        return;
    }
    if (Contact* c = makeContact(a, b))
        adopt(c);
}

void ContactManager::onPairRemoved(Primitive* a, Primitive* b) {
    // Finds nothing when the pair was refused at the limit or one of the shapes is empty.
    if (Edge* c = Primitive::getContact(a, b))
        end(c);
}

void ContactManager::onGeometryChanged(Primitive* p) {
    std::vector<Contact*> made;
    // The loop ends only because end takes the old contact off this primitive's list. The
    // replacements wait in made until the list is empty: adopted at once, they would turn up as
    // firstContact and be replaced again without end.
    while (Edge* old = p->firstContact()) {
        if (Contact* c = makeContact(old->primitive0, old->primitive1))
            made.push_back(c);
        end(old);
    }
    for (Contact* c : made)
        adopt(c);
}

std::int64_t ContactManager::getPrimitivesTouchingExtents(const Extents& box, const Primitive* ignore,
                                                          V3D::Array<Primitive*>& out) {
    scratch.resize(0, false);
    // Raising the stamp forgets the previous query without clearing the array. When the 32-bit
    // counter wraps to 0, old stamps could match again, so all are cleared and counting restarts
    // at 1; 0 stays reserved for "not met".
    if (++queryStamp == 0) {
        std::fill(seenStamp.begin(), seenStamp.end(), 0u);
        queryStamp = 1;
    }
    // Every primitive in the hash is in the world: its index is valid.
    auto firstMeeting = [this](const Primitive* q) {
        const std::size_t i = static_cast<std::size_t>(q->worldIndex);
        // Grows by half at least, so rising indices do not resize every time: with 100 entries,
        // index 100 gives 150 and index 400 gives 401. New entries are 0, which no query uses as
        // its stamp.
        if (i >= seenStamp.size())
            seenStamp.resize(std::max(i + 1, seenStamp.size() + seenStamp.size() / 2), 0u);
        if (seenStamp[i] == queryStamp)
            return false;
        seenStamp[i] = queryStamp;
        return true;
    };
    std::int64_t walked = spatialHash->rangeCells(box, queryCells);
    for (const CellKey& c : queryCells)
        spatialHash->visitCell(c.level, c.x, c.y, c.z, [&](Primitive* q) {
            ++walked;
            // The index is checked before firstMeeting, which would turn a negative one into a
            // huge array position. A primitive is stamped even if the box test then fails, so
            // meeting it in another cell costs no second test.
            if (q == ignore || q->worldIndex < 0 || !firstMeeting(q))
                return;
            if (box.intersectsWithMargin(q->getFastFuzzyExtents(), 0.0f))
                scratch.append(q);
        });
    for (int i = 0; i < scratch.size(); ++i)
        out.append(scratch[i]);
    return walked;
}

namespace {

// The box of a level-0 cell.
V3D::AABox cellBox(std::int32_t x, std::int32_t y, std::int32_t z, float margin) {
    const float s = SpatialHash::cellSize(0);
    // Cell x covers x * s to (x + 1) * s on its axis; the margin widens the box on both sides.
    const V3D::Vector3 low(float(x) * s - margin, float(y) * s - margin, float(z) * s - margin);
    const V3D::Vector3 high(float(x + 1) * s + margin, float(y + 1) * s + margin, float(z + 1) * s + margin);
    return V3D::AABox(low, high);
}

bool inBox(const V3D::AABox& box, const V3D::Vector3& p) {
    // Points exactly on a face count as inside.
    for (int a = 0; a < 3; ++a)
        if (p[a] < box.low()[a] || p[a] > box.high()[a])
            return false;
    return true;
}

}  // namespace

Primitive* ContactManager::getHit(const V3D::Ray& ray, const std::vector<const Primitive*>* ignore,
                                  const HitTestFilter* filter, V3D::Vector3& hitPoint, bool& inside) {
    hitPoint = V3D::Vector3();
    inside = false;
    world->getClumpStage()->assemblyStep();

    V3D::Vector3 dir = ray.direction;
    const float length = dir.length();
    // Written as a negation so that a NaN length is turned away along with zero, before the
    // division.
    if (!(length > 0.0f))
        return nullptr;
    dir = dir * (1.0f / length);
    // A direction of length 20 searches 20 units, one of length 8000 only 5000.
    const float maxLength = std::min(length, kMaxRayLength);
    const V3D::Ray unitRay = V3D::Ray::fromOriginAndDirection(ray.origin, dir);

    // The cell the ray runs through first. An origin on a cell's low face
    // belongs to that cell, but a ray heading down from there leaves it at
    // once for the cell below: start there, for the walk below only steps
    // into cells the ray enters from outside and would never enter the cell
    // whose face holds the origin.
    std::int32_t cell[3];
    for (int a = 0; a < 3; ++a) {
        cell[a] = SpatialHash::cellCoordinate(ray.origin[a], 0);
        // For example, a ray heading down from the low face of cell 3 starts in cell 2.
        if (dir[a] < 0.0f && static_cast<float>(cell[a]) * SpatialHash::cellSize(0) == ray.origin[a])
            --cell[a];
    }

    Primitive* result = nullptr;
    float resultDistance = maxLength;
    V3D::Vector3 resultPoint;
    bool resultInside = false;
    while (true) {
        // The stop state starts afresh in each cell, while result lives outside the loop: a large
        // primitive can be found in one cell and hit in a later one.
        bool stopped = false;
        float stopDistance = maxLength;
        auto test = [&](Primitive* q) {
            if (ignore && std::find(ignore->begin(), ignore->end(), q) != ignore->end())
                return;
            const HitTestFilter::Result kind = filter ? filter->filterResult(q) : HitTestFilter::INCLUDE_TEST;
            if (kind == HitTestFilter::IGNORE_TEST)
                return;
            const V3D::Vector3 toCentre = q->getCoordinateFrame().translation - ray.origin;
            const V3D::Vector3 offLine = toCentre - dir * toCentre.dot(dir);
            // Cheap rejection by bounding sphere before the exact test. offLine is the part of
            // toCentre across the ray: with direction (1, 0, 0) and toCentre (5, 3, 0) it is (0,
            // 3, 0), so a radius of 2 is skipped.
            if (q->getRadius() < offLine.length())
                return;
            V3D::Vector3 point;
            bool in = false;
            if (!q->hitTest(unitRay, point, in))
                return;
            const float s = (point - ray.origin).dot(dir);
            // Hits at the origin or behind it do not count.
            if (!(s > 0.0f))
                return;
            if (kind == HitTestFilter::STOP_TEST) {
                if (s < stopDistance) {
                    stopDistance = s;
                    stopped = true;
                }
            } else if (s < resultDistance) {
                result = q;
                resultDistance = s;
                resultPoint = point;
                resultInside = in;
            }
        };
        spatialHash->visitCell(0, cell[0], cell[1], cell[2], test);
        // Each level halves the coordinates, and the shift rounds down for negative ones too: 13
        // becomes 6 and then 3, -3 becomes -2. Neighbouring small cells share a large one, so
        // primitives are tested again; the strict comparison leaves an equal result alone.
        for (int level = 1; level < SpatialHash::kNumLevels; ++level)
            spatialHash->visitCell(level, cell[0] >> level, cell[1] >> level, cell[2] >> level, test);
        // A stop at 8 does not block a hit at 6, but a stop at 4 does, and so does one at exactly
        // 6.
        if (result && stopDistance > resultDistance)
            stopped = false;
        // A hit point outside this cell is not final, since a cell still to come may hold
        // something nearer. The hit is kept and the walk goes on; the slack of 0.001 absorbs
        // rounding at the faces.
        if (result && inBox(cellBox(cell[0], cell[1], cell[2], 0.001f), resultPoint)) {
            // A nearer stop-classified primitive in this cell blocks the hit.
            if (stopped)
                return nullptr;
            hitPoint = resultPoint;
            inside = resultInside;
            return result;
        }

        // On to the neighbour cell the ray enters next.
        bool moved = false;
        // distance counts the axes that change, so neighbours across a face are tried first, then
        // across an edge, then across a corner. Steps go only the way the ray points: direction
        // (1, 0, -1) allows dx 0 or 1, dy 0 and dz -1 or 0.
        for (int distance = 1; distance <= 3 && !moved; ++distance) {
            for (int dx = dir.x < 0.0f ? -1 : 0; dx <= (dir.x > 0.0f ? 1 : 0) && !moved; ++dx)
                for (int dy = dir.y < 0.0f ? -1 : 0; dy <= (dir.y > 0.0f ? 1 : 0) && !moved; ++dy)
                    for (int dz = dir.z < 0.0f ? -1 : 0; dz <= (dir.z > 0.0f ? 1 : 0) && !moved; ++dz) {
                        if (std::abs(dx) + std::abs(dy) + std::abs(dz) != distance)
                            continue;
                        V3D::Vector3 entry;
                        bool startsInside = false;
                        const V3D::AABox box = cellBox(cell[0] + dx, cell[1] + dy, cell[2] + dz, 0.0f);
                        // Tested from the ray's origin and not from the current cell, so rounding
                        // errors do not add up along the walk.
                        if (!V3D::CollisionDetection::movingPointFixedBox(ray.origin, dir, box, entry, startsInside,
                                                                          V3D::CollisionDetection::ignoreNormal()))
                            continue;
                        // This bound ends the walk: for a ray of length 100, cells entered 116 or
                        // more from the origin are refused, and with no neighbour left the search
                        // gives up.
                        if (!((entry - ray.origin).length() < 16.0f + maxLength))
                            continue;
                        cell[0] += dx;
                        cell[1] += dy;
                        cell[2] += dz;
                        moved = true;
                    }
        }
        // hitPoint and inside still hold their reset values here, as they are written only when a
        // hit is accepted.
        if (!moved)
            return nullptr;
    }
}

Primitive* ContactManager::getHitIgnoring(const V3D::Ray& ray, const std::vector<const Primitive*>& ignore,
                                          const HitTestFilter* filter, V3D::Vector3& hitPoint, bool& inside) {
    return getHit(ray, &ignore, filter, hitPoint, inside);
}

Primitive* ContactManager::getHitWithin(const V3D::Ray& ray, const Primitive* ignore, const HitTestFilter* filter,
                                        float maxLength, V3D::Vector3& hitPoint, float& distance) {
    std::vector<const Primitive*> ignored;
    if (ignore)
        ignored.push_back(ignore);
    bool inside = false;
    // getHit takes the length from the direction, so the unit direction is scaled up; its limit of
    // 5000 still applies.
    Primitive* hit = getHit(V3D::Ray::fromOriginAndDirection(ray.origin, ray.direction * maxLength), &ignored, filter,
                            hitPoint, inside);
    distance = hit ? (hitPoint - ray.origin).length() : 0.0f;
    return hit;
}

bool ContactManager::touchesOthers(const V3D::Array<Primitive*>& primitives, float margin) {
    std::set<const Primitive*> group;
    for (int i = 0; i < primitives.size(); ++i)
        group.insert(primitives[i]);
    for (int i = 0; i < primitives.size(); ++i) {
        Primitive* p = primitives[i];
        for (Edge* e = p->firstContact(); e; e = p->nextContact(e)) {
            // Contacts between two members of the group do not count.
            if (group.count(e->otherPrimitive(p)))
                continue;
            Contact* c = static_cast<Contact*>(e);
            // The answer is stored first so that the sleep stage hears of the test even when the
            // function returns right after.
            const bool overlapping = c->overlaps(margin);
            // The test may have moved the contact's features on.
            world->getSleepStage()->onContactTested(c);
            if (overlapping)
                return true;
        }
    }
    return false;
}

bool ContactManager::touchesAnything(Primitive* p, float margin) {
    V3D::Array<Primitive*> one;
    one.append(p);
    return touchesOthers(one, margin);
}

}  // namespace VNT
