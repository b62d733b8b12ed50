/*
 * Finds candidate contact pairs by hashing each primitive's extents into grid cells and reporting
 * to the listener the primitives whose cells coincide or lie inside one another across levels.
 * Insertion and movement first mark the partners a primitive already has, then add entries cell by
 * cell, pairing against the same cell, the coarser cells above it and the finer ones below.
 * Removal unlinks entries and prunes nodes left empty, so that a child bit stays a true sign of
 * something below. A primitive's cellBox and cellLevel record the range its entries were made for,
 * and later moves and removals rely on them to find those entries.
 */
#include "physics/collision/SpatialHash.h"

#include "physics/collision/ContactManager.h"
#include "physics/geometry/Extents.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace VNT {

// A pile holds a few entries per primitive.
static_assert(sizeof(CellEntry) == 4 * sizeof(void*), "a cell entry is four words");

namespace {

// Cell coordinates stay far enough inside the int32 range that shifting and
// widening a range by one never overflows.
const float kCellLimit = 268435456.0f;  // 2^28

// Packs the low bit of each coordinate into a number from 0 to 7. Cell (5, 2, -1) gives 1 + 0 + 4
// = 5; its parent is (2, 1, -1), from which childCell(5) leads back to (5, 2, -1).
int childIndex(std::int32_t x, std::int32_t y, std::int32_t z) { return (x & 1) | ((y & 1) << 1) | ((z & 1) << 2); }

// The cell of child k of a node (the inverse of childIndex).
CellKey childCell(const CellNode* node, int k) {
    return {node->level - 1, node->x * 2 + (k & 1), node->y * 2 + ((k >> 1) & 1), node->z * 2 + ((k >> 2) & 1)};
}

}  // namespace

SpatialHash::SpatialHash(World* world, ContactManager* listener) : listener(listener) {}

SpatialHash::~SpatialHash() = default;

std::int32_t SpatialHash::cellCoordinate(float v, int level) {
    // Floor, not truncation, keeps the cells on both sides of zero apart: -0.5 at level 0 gives
    // -1, while 0.5 gives 0.
    float c = std::floor(v / cellSize(level));
    if (!(c == c))
        c = 0.0f;  // not a number
    // The clamp also catches infinities and must come before the cast, which is undefined for a
    // float outside the int32 range.
    c = std::max(-kCellLimit, std::min(kCellLimit, c));
    return static_cast<std::int32_t>(c);
}

CellBox SpatialHash::cellRange(const Extents& box, int level) {
    CellBox r;
    for (int a = 0; a < 3; ++a) {
        r.low[a] = cellCoordinate(box.low()[a], level);
        r.high[a] = cellCoordinate(box.high()[a], level);
    }
    return r;
}

std::uint32_t SpatialHash::bucketOf(std::int32_t x, std::int32_t y, std::int32_t z, int level) {
    // The products are taken unsigned so that they wrap; signed overflow would be undefined.
    const std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^
                            (static_cast<std::uint32_t>(z) * 83492791u);
    return h & bucketMask(level);
}

template <class T>
void SpatialHash::Chains<T>::add(int level) {
    // The new item is counted before its caller links it, so a doubling moves only the items
    // already chained. With 64 chains the 65th item doubles them to 128; at level 3 growth stops
    // at 8,192 chains, and from there they just get longer.
    ++items;
    const std::uint32_t full = bucketMask(level);
    while (static_cast<std::size_t>(items) > heads.size() && mask < full) {
        // Chain c splits into c and c + n by the next bit of each item's
        // bucket; items go to the tails of the new chains in their order.
        const std::size_t n = heads.size();
        std::vector<T*> next(2 * n, nullptr);
        for (std::size_t c = 0; c < n; ++c) {
            T** tails[2] = {&next[c], &next[c + n]};
            for (T* item = heads[c]; item;) {
                T* following = item->nextInBucket;
                // A reference into tails, so that moving the tail on below is remembered for the
                // next item of the same half.
                T**& tail = tails[(bucketOf(item->x, item->y, item->z, level) & n) ? 1 : 0];
                *tail = item;
                // Cut off before the next item is appended; otherwise the last item of a new chain
                // could still point into the other half.
                item->nextInBucket = nullptr;
                tail = &item->nextInBucket;
                item = following;
            }
        }
        heads.swap(next);
        mask = static_cast<std::uint32_t>(2 * n - 1);
    }
}

int SpatialHash::chooseLevel(const Extents& box, bool anchored) {
    int level = 0;
    // Tries coarser cells until the box fits. A cube from 0 to 40 covers cells 0 to 5 on each axis
    // at level 0, 216 in all, and 0 to 2 at level 1, 27 in all, so it goes to level 1.
    while (cellRange(box, level).count() > kMaxCells && level < kNumLevels - 1 &&
           !(anchored && level == kAnchoredTopLevel))
        ++level;
    return level;
}

int SpatialHash::levelOf(const Primitive* p) { return p->cellLevel; }

bool SpatialHash::cellsOverlap(const Primitive* a, const Primitive* b) const {
    const int la = levelOf(a), lb = levelOf(b);
    if (la < 0 || lb < 0)
        return false;
    CellBox boxA = a->cellBox, boxB = b->cellBox;
    // Shifting the finer range right gives the coarser cells that hold it, rounding down for
    // negative cells too: level 0 cells 5 to 9 against a level 2 range become 1 to 2. At equal
    // levels the shift is zero.
    CellBox& finer = la < lb ? boxA : boxB;
    const int shift = la < lb ? lb - la : la - lb;
    for (int k = 0; k < 3; ++k) {
        finer.low[k] >>= shift;
        finer.high[k] >>= shift;
    }
    return boxA.intersects(boxB);
}

void SpatialHash::insertPrimitive(Primitive* p) {
    const Extents& extents = p->getFastFuzzyExtents();
    const int level = chooseLevel(extents, p->isAnchored());
    p->cellBox = cellRange(extents, level);
    p->cellLevel = level;
    // Contacts p already has are marked before any cell is entered, so that the insertion does not
    // report them as new.
    startPairing(p);
    enteringExtents = &extents;
    insertRange(p, p->cellBox, level);
}

void SpatialHash::startPairing(Primitive* p) {
    // Raising the stamp makes every earlier mark stale at once, without touching the array. Zero
    // is kept for slots that were never marked.
    if (++pairingStamp == 0) {
        // After 2^32 pairings the old marks could match again.
        std::fill(pairedStamp.begin(), pairedStamp.end(), 0u);
        pairingStamp = 1;
    }
    for (Edge* c = p->firstContact(); c; c = p->nextContact(c))
        markPaired(c->otherPrimitive(p));
}

// Every primitive in the hash is in the world, so its world index is valid.
bool SpatialHash::isPaired(const Primitive* q) const {
    const std::size_t i = static_cast<std::size_t>(q->worldIndex);
    // An index beyond the array has not been marked yet, which means unpaired; only markPaired
    // grows the array.
    return q->worldIndex >= 0 && i < pairedStamp.size() && pairedStamp[i] == pairingStamp;
}

void SpatialHash::markPaired(const Primitive* q) {
    if (q->worldIndex < 0)
        return;
    const std::size_t i = static_cast<std::size_t>(q->worldIndex);
    // Grows by at least half, so that rising world indices do not reallocate each time: index 100
    // in an array of 80 gives 120 slots.
    if (i >= pairedStamp.size())
        pairedStamp.resize(std::max(i + 1, pairedStamp.size() + pairedStamp.size() / 2), 0u);
    pairedStamp[i] = pairingStamp;
}

void SpatialHash::insertRange(Primitive* p, const CellBox& box, int level) {
    for (std::int32_t x = box.low[0]; x <= box.high[0]; ++x)
        for (std::int32_t y = box.low[1]; y <= box.high[1]; ++y)
            for (std::int32_t z = box.low[2]; z <= box.high[2]; ++z)
                insertCell(p, x, y, z, level);
}

void SpatialHash::removePrimitive(Primitive* p) {
    if (p->cellLevel >= 0)
        removeAllEntries(p, p->cellBox, p->cellLevel);
    p->cellLevel = -1;
    // An inverted range holds no cell, so a loop over it does nothing.
    for (int a = 0; a < 3; ++a) {
        p->cellBox.low[a] = INT_MAX;
        p->cellBox.high[a] = -INT_MAX;
    }
    // The first contact is fetched afresh each time, because ending one changes the list. The loop
    // ends only once endContact has unlinked the last of them from p.
    while (Edge* c = p->firstContact())
        listener->endContact(c);
}

void SpatialHash::removeAllEntries(Primitive* p, const CellBox& box, int level) {
    for (std::int32_t x = box.low[0]; x <= box.high[0]; ++x)
        for (std::int32_t y = box.low[1]; y <= box.high[1]; ++y)
            for (std::int32_t z = box.low[2]; z <= box.high[2]; ++z)
                removeEntry(findEntry(p, x, y, z, level));
}

bool SpatialHash::cellsChange(const Primitive* p, const Extents& extents) {
    const int level = levelOf(p);
    // The same comparison at the same kept level as in updatePrimitive, so a false answer means
    // that call would return without changes.
    return level >= 0 && !(cellRange(extents, level) == p->cellBox);
}

void SpatialHash::updatePrimitive(Primitive* p, const Extents& extents) {
    const int level = levelOf(p);
    if (level < 0)
        return;
    const CellBox next = cellRange(extents, level);
    const CellBox old = p->cellBox;
    if (next == old)
        return;
    // The cheap count comes first, and the level is chosen again only for a range of over 800
    // cells. If no coarser level would be chosen, as for an anchored primitive already at its top
    // level, the move goes on here.
    if (next.count() > kMaxMovedCells && chooseLevel(extents, p->isAnchored()) > level) {
        reenterPrimitive(p, extents);
        return;
    }
    // Stored before any contact is examined, since cellsOverlap reads p's range from here; the old
    // range lives on in the local copy.
    p->cellBox = next;
    enteringExtents = &extents;
    // With no cell in common there is nothing to keep. Stale contacts end before startPairing, so
    // the marks cover only partners that still share cells with p.
    if (!old.intersects(next)) {
        removeAllEntries(p, old, level);
        removeStaleContacts(p);
        startPairing(p);
        insertRange(p, next, level);
        return;
    }
    startPairing(p);
    // The box around both ranges visits each changed cell once. Moving from x cells 0 to 2 to
    // cells 1 to 3 enters cell 3, leaves cell 0 and does not touch the entries in 1 and 2.
    CellBox all;
    for (int a = 0; a < 3; ++a) {
        all.low[a] = std::min(old.low[a], next.low[a]);
        all.high[a] = std::max(old.high[a], next.high[a]);
    }
    for (std::int32_t x = all.low[0]; x <= all.high[0]; ++x)
        for (std::int32_t y = all.low[1]; y <= all.high[1]; ++y)
            for (std::int32_t z = all.low[2]; z <= all.high[2]; ++z) {
                const bool inNew = next.contains(x, y, z);
                const bool inOld = old.contains(x, y, z);
                if (inNew && !inOld)
                    insertCell(p, x, y, z, level);
                else if (inOld && !inNew)
                    removeEntry(findEntry(p, x, y, z, level));
            }
    // Contacts end after the new cells are entered, so a partner met in both old and new cells
    // keeps its contact instead of losing and regaining it.
    removeStaleContacts(p);
}

void SpatialHash::reenterPrimitive(Primitive* p, const Extents& extents) {
    // Must run while cellBox and cellLevel still describe the old entries; after they are
    // overwritten those entries could no longer be found.
    removeAllEntries(p, p->cellBox, p->cellLevel);
    const int level = chooseLevel(extents, p->isAnchored());
    p->cellBox = cellRange(extents, level);
    p->cellLevel = level;
    removeStaleContacts(p);
    startPairing(p);
    enteringExtents = &extents;
    insertRange(p, p->cellBox, level);
}

void SpatialHash::removeStaleContacts(Primitive* p) {
    scratch.resize(0, false);
    // Stale contacts are collected first and ended afterwards, because ending one during the walk
    // would change the list that nextContact follows.
    for (Edge* c = p->firstContact(); c; c = p->nextContact(c))
        if (!cellsOverlap(p, c->otherPrimitive(p)))
            scratch.append(c);
    for (int i = 0; i < scratch.size(); ++i)
        listener->endContact(scratch[i]);
    scratch.resize(0, false);
}

void SpatialHash::pairWithCell(Primitive* p, int level, std::int32_t x, std::int32_t y, std::int32_t z,
                               std::uint32_t bucket, int& visited) {
    const Chains<CellEntry>& table = entries[level];
    // Once the table has its full number of chains, a chain is exactly one bucket and the entries
    // need no hashing to be counted.
    const bool wholeBucket = table.mask == bucketMask(level);
    for (CellEntry* e = table.chain(bucket); e; e = e->nextInBucket) {
        // A chain of a smaller table also holds other buckets' entries;
        // those are not counted, as the full table would not hold them.
        if (wholeBucket || (e->x == x && e->y == y && e->z == z) || bucketOf(e->x, e->y, e->z, level) == bucket)
            ++visited;
        Primitive* q = e->primitive;
        // p's own entry may already be in this chain, and a partner can share several cells with
        // p, so both are skipped. Entries of other cells in the same chain fail the coordinate
        // test.
        if (q != p && e->x == x && e->y == y && e->z == z && !isPaired(q)) {
            // Marked before the listener is told, so that each partner is reported once per
            // insertion however many cells it shares.
            markPaired(q);
            listener->onNewPair(p, q);
        }
    }
}

// Walks down only through set child bits, so empty regions cost nothing. The bucket stored with
// each child saves hashing its cell again.
void SpatialHash::pairDownwards(Primitive* p, const CellNode* node, int& visited) {
    const int childLevel = node->level - 1;
    for (int k = 0; k < 8; ++k) {
        if (!(node->childMask & (1 << k)))
            continue;
        const CellKey c = childCell(node, k);
        pairWithCell(p, childLevel, c.x, c.y, c.z, node->childBucket[k], visited);
        // Cells of level 0 have entries but no nodes, so the walk ends there.
        if (childLevel >= 1) {
            if (const CellNode* child = findNode(childLevel, c.x, c.y, c.z))
                pairDownwards(p, child, visited);
        }
    }
}

std::int64_t SpatialHash::rangeCells(const Extents& box, std::vector<CellKey>& out) const {
    out.clear();
    CellBox ranges[kNumLevels];
    std::int64_t cells = 0;
    for (int level = 0; level < kNumLevels; ++level) {
        ranges[level] = cellRange(box, level);
        cells += ranges[level].count();
    }
    if (cells <= kDirectRangeCells) {
        for (int level = 0; level < kNumLevels; ++level) {
            const CellBox& r = ranges[level];
            for (std::int32_t x = r.low[0]; x <= r.high[0]; ++x)
                for (std::int32_t y = r.low[1]; y <= r.high[1]; ++y)
                    for (std::int32_t z = r.low[2]; z <= r.high[2]; ++z)
                        out.push_back({level, x, y, z});
        }
        return cells;
    }
    // Every occupied cell has a node above it at the top level: the top
    // cells over each level's range lead to all of them.
    const int top = kNumLevels - 1;
    // The ranges are merged because clamping can make them disagree: a coordinate of 2^32 is
    // clamped to 2^28 at level 0, which shifts to 2^25, while its own top-level cell is 2^26.
    // Taking the lowest and highest covers both.
    CellBox over = ranges[top];
    for (int level = 0; level < top; ++level)
        for (int a = 0; a < 3; ++a) {
            over.low[a] = std::min(over.low[a], ranges[level].low[a] >> (top - level));
            over.high[a] = std::max(over.high[a], ranges[level].high[a] >> (top - level));
        }
    std::int64_t looked = 0;
    for (std::int32_t x = over.low[0]; x <= over.high[0]; ++x)
        for (std::int32_t y = over.low[1]; y <= over.high[1]; ++y)
            for (std::int32_t z = over.low[2]; z <= over.high[2]; ++z) {
                ++looked;
                if (const CellNode* node = findNode(top, x, y, z))
                    looked += occupiedBelow(node, ranges, out);
            }
    // The walk goes depth first and mixes levels, so sorting is what restores the order of the
    // direct path.
    std::sort(out.begin(), out.end(), [](const CellKey& a, const CellKey& b) {
        if (a.level != b.level)
            return a.level < b.level;
        if (a.x != b.x)
            return a.x < b.x;
        return a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    return looked + static_cast<std::int64_t>(out.size());
}

std::int64_t SpatialHash::occupiedBelow(const CellNode* node, const CellBox* ranges, std::vector<CellKey>& out) const {
    std::int64_t walked = 1;
    const int level = node->level;
    // A node may exist only as a step towards finer cells; its own cell is put out only when it
    // has entries.
    if (node->count > 0 && ranges[level].contains(node->x, node->y, node->z))
        out.push_back({level, node->x, node->y, node->z});
    for (int k = 0; k < 8; ++k) {
        if (!(node->childMask & (1 << k)))
            continue;
        const CellKey c = childCell(node, k);
        // A level 0 child has no node to ask: its bit alone shows that it holds an entry, since
        // removeEntry clears the bit with the last one. The descent does not stop at nodes outside
        // the ranges, and they count as walked.
        if (c.level == 0) {
            if (ranges[0].contains(c.x, c.y, c.z))
                out.push_back(c);
        } else if (const CellNode* child = findNode(c.level, c.x, c.y, c.z)) {
            walked += occupiedBelow(child, ranges, out);
        }
    }
    return walked;
}

bool SpatialHash::isCrowded(const CellEntry* chain, const Primitive* p, const Extents& box, std::int32_t x,
                            std::int32_t y, std::int32_t z) {
    // Only overlapping primitives count, so a cell full of small parts lying apart is not crowded.
    // Primitives refused an entry earlier are not in the chain and do not count either.
    int met = 0;
    for (const CellEntry* e = chain; e; e = e->nextInBucket)
        if (e->primitive != p && e->x == x && e->y == y && e->z == z &&
            box.intersectsWithMargin(e->primitive->getStoredFuzzyExtents(), 0.0f) && ++met == kCrowdedCell)
            return true;
    return false;
}

CellEntry* SpatialHash::addEntry(Primitive* p, std::int32_t x, std::int32_t y, std::int32_t z, int level) {
    ++entryCount;
    // Level 0 entries are recycled apart from those of the coarser levels; removeEntry must pick
    // the list by the same test.
    CellEntry*& freeList = level == 0 ? freeEntries0 : freeEntries;
    CellEntry* e = freeList;
    if (e) {
        freeList = e->nextInBucket;
    } else {
        // Entries come in slabs: a pile holds a few per primitive.
        if (entriesLeftInSlab == 0) {
            entryStore.emplace_back(new CellEntry[kEntriesPerSlab]());
            entriesLeftInSlab = kEntriesPerSlab;
        }
        // Slots are handed out from the front: with 1,024 left the index is 0, with 1,023 left it
        // is 1. Slabs never move, so pointers to entries stay valid as the store grows.
        e = &entryStore.back()[kEntriesPerSlab - entriesLeftInSlab--];
    }
    // Comes before the entry is linked: a doubling rehashes every chained item by its cell, and
    // this one's cell is not set yet.
    entries[level].add(level);
    e->primitive = p;
    e->x = x;
    e->y = y;
    e->z = z;
    e->level = static_cast<std::int16_t>(level);
    return e;
}

void SpatialHash::insertCell(Primitive* p, std::int32_t x, std::int32_t y, std::int32_t z, int level) {
    const std::uint32_t bucket = bucketOf(x, y, z, level);
    int visited = 0;
    CellNode* node = nullptr;
    // Decided before p gets an entry, and by the extents p is entering with.
    const bool crowded = isCrowded(entries[level].chain(bucket), p, *enteringExtents, x, y, z);
    if (crowded) {
        // No entry: p meets the cell's crowd neither now nor later, and the
        // walks and queries of the cell never meet p. The cells above and
        // below still pair it (the ground under a crowd holds each part up).
        visited = kCrowdedCell;
        if (level >= 1)
            node = findNode(level, x, y, z);
    } else {
        CellEntry* e = addEntry(p, x, y, z, level);
        if (level >= 1) {
            node = findOrCreateNode(level, x, y, z);
            ++node->count;
        }
        // The chain head is looked up only now, because addEntry may have doubled the table and
        // replaced the array that holds the heads.
        CellEntry*& head = entries[level].chain(bucket);
        e->nextInBucket = head;
        head = e;
    }

    // Pairs with the entries of this cell and of the coarser cells above it.
    for (int i = crowded ? level + 1 : level; i < kNumLevels; ++i) {
        const int shift = i - level;
        // Each level up halves the coordinates, rounding down: x = 13 at level 0 lies in cell 6 at
        // level 1, 3 at level 2 and 1 at level 3.
        const std::int32_t cx = x >> shift, cy = y >> shift, cz = z >> shift;
        pairWithCell(p, i, cx, cy, cz, bucketOf(cx, cy, cz, i), visited);
    }
    // Mark the path from this cell up to the top level in the parent nodes.
    std::int32_t cx = x, cy = y, cz = z;
    // A crowded cell gets no path, as p left no entry that a walk from above would need to find.
    for (int i = level + 1; i < kNumLevels && !crowded; ++i) {
        CellNode* parent = findOrCreateNode(i, cx >> 1, cy >> 1, cz >> 1);
        const int k = childIndex(cx, cy, cz);
        // A bit already set means an earlier insertion completed the path from here to the top, so
        // the climb can stop.
        if (parent->childMask & (1 << k))
            break;
        parent->childMask = static_cast<std::uint8_t>(parent->childMask | (1 << k));
        parent->childBucket[k] = static_cast<std::uint16_t>(bucketOf(cx, cy, cz, i - 1));
        cx >>= 1;
        cy >>= 1;
        cz >>= 1;
    }
    // Pairs with every finer entry below this cell.
    if (node)
        pairDownwards(p, node, visited);
    maxBucketSize = std::max(maxBucketSize, visited);
}

CellEntry* SpatialHash::findEntry(const Primitive* p, std::int32_t x, std::int32_t y, std::int32_t z, int level) const {
    // A null result is normal: a primitive refused by a crowded cell covers that cell without
    // having an entry in it.
    for (CellEntry* e = entries[level].chain(bucketOf(x, y, z, level)); e; e = e->nextInBucket)
        if (e->primitive == p && e->x == x && e->y == y && e->z == z)
            return e;
    return nullptr;
}

void SpatialHash::removeEntry(CellEntry* e) {
    if (!e)
        return;
    const int level = e->level;
    const std::uint32_t bucket = bucketOf(e->x, e->y, e->z, level);
    // Following the address of each link lets the head and a middle entry be unlinked in the same
    // way. The entry must be in this chain, or the walk would run off its end.
    CellEntry** link = &entries[level].chain(bucket);
    while (*link != e)
        link = &(*link)->nextInBucket;
    *link = e->nextInBucket;

    // Without a node to count its entries, a level 0 cell is known to be empty only by searching
    // the chain for another entry with the same coordinates.
    if (level == 0) {
        bool cellStillUsed = false;
        for (CellEntry* o = entries[0].chain(bucket); o && !cellStillUsed; o = o->nextInBucket)
            cellStillUsed = o->x == e->x && o->y == e->y && o->z == e->z;
        if (!cellStillUsed)
            clearChild(1, e->x >> 1, e->y >> 1, e->z >> 1, childIndex(e->x, e->y, e->z));
    } else {
        // Entries above level 0 are few (large parts): the node is looked up.
        CellNode* node = findNode(level, e->x, e->y, e->z);
        // The node exists because insertCell counted this entry in it. It goes only when finer
        // cells below do not need it either.
        if (--node->count == 0 && node->childMask == 0)
            removeNode(node);
    }
    CellEntry*& freeList = level == 0 ? freeEntries0 : freeEntries;
    e->nextInBucket = freeList;
    e->primitive = nullptr;
    freeList = e;
    // Only the item count drops; the table keeps its chains for later growth.
    entries[level].remove();
    --entryCount;
}

CellNode* SpatialHash::findNode(int level, std::int32_t x, std::int32_t y, std::int32_t z) const {
    for (CellNode* n = nodes[level].chain(bucketOf(x, y, z, level)); n; n = n->nextInBucket)
        if (n->x == x && n->y == y && n->z == z)
            return n;
    return nullptr;
}

CellNode* SpatialHash::findOrCreateNode(int level, std::int32_t x, std::int32_t y, std::int32_t z) {
    if (CellNode* n = findNode(level, x, y, z))
        return n;
    // Nodes from the free list still hold old values, so every field is set below. The new node
    // has neither entries nor children, and the caller must give it one, since only a later
    // removal would prune it.
    CellNode* n = freeNodes;
    if (n) {
        freeNodes = n->nextInBucket;
    } else {
        if (nodesLeftInSlab == 0) {
            nodeStore.emplace_back(new CellNode[kNodesPerSlab]());
            nodesLeftInSlab = kNodesPerSlab;
        }
        n = &nodeStore.back()[kNodesPerSlab - nodesLeftInSlab--];
        ++nodesAllocated;
    }
    nodes[level].add(level);
    const std::uint32_t bucket = bucketOf(x, y, z, level);
    for (std::uint16_t& b : n->childBucket)
        b = 0xFFFF;
    n->level = static_cast<std::int16_t>(level);
    n->childMask = 0;
    n->count = 0;
    // Kept so that removeNode can find the chain without hashing the cell again.
    n->bucket = bucket;
    n->x = x;
    n->y = y;
    n->z = z;
    CellNode*& head = nodes[level].chain(bucket);
    n->nextInBucket = head;
    head = n;
    return n;
}

// Clears child k of the node of (level, x, y, z) and removes the nodes that
// are left with neither entries nor children, walking up.
void SpatialHash::clearChild(int level, std::int32_t x, std::int32_t y, std::int32_t z, int k) {
    CellNode* node = findNode(level, x, y, z);
    if (!node)
        return;
    node->childMask = static_cast<std::uint8_t>(node->childMask & ~(1 << k));
    node->childBucket[k] = 0xFFFF;
    // Together with removeNode this climbs level by level: when the only entry in the hash leaves
    // level 0 cell x = 13, the nodes at 6, 3 and 1 go in turn. The climb stops at the first node
    // still in use.
    if (node->count == 0 && node->childMask == 0)
        removeNode(node);
}

void SpatialHash::removeNode(CellNode* node) {
    nodes[node->level].remove();
    CellNode** link = &nodes[node->level].chain(node->bucket);
    while (*link != node)
        link = &(*link)->nextInBucket;
    *link = node->nextInBucket;
    // The position is read out before the climb, which needs it to find the parent and the child
    // bit to clear.
    const int level = node->level;
    const std::int32_t x = node->x, y = node->y, z = node->z;
    node->nextInBucket = freeNodes;
    freeNodes = node;
    if (level + 1 < kNumLevels)
        clearChild(level + 1, x >> 1, y >> 1, z >> 1, childIndex(x, y, z));
}

// Walks the live chains, so nodes waiting in the free list are left out; nodesAllocated counts
// those too, each once when first taken from a slab.
std::int32_t SpatialHash::countNodes() const {
    std::int32_t n = 0;
    for (int l = 0; l < kNumLevels; ++l) {
        for (CellNode* head : nodes[l].heads)
            for (CellNode* node = head; node; node = node->nextInBucket)
                ++n;
    }
    return n;
}

}  // namespace VNT
