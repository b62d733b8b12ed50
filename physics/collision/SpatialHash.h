// The broadphase of a world: every primitive is entered into the cells of
// one of four levels of hashed cells (8, 16, 32 and 64 studs). Primitives
// that come to share a cell become a pair for the contact manager; a tree of
// nodes over the coarser levels lets an insertion reach every finer entry
// below a coarse cell without scanning whole tables.
//
// A cell's bucket is its hash under a fixed mask per level (65,536 >> level
// buckets). The tables hold only as many chains as the world needs: a
// table's chain is the bucket's hash with the higher bits dropped, and it
// doubles (up to the full bucket count) once it holds more items than
// chains. Items of one cell keep their order in their chain through every
// doubling, and the walks count only items of the walked bucket, so pairs,
// queries and the "Max Bucket Size" statistic are those of the full tables.
#pragma once

#include "physics/collision/CellBox.h"
#include "V3D/Array.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class ContactManager;
class Edge;
class Extents;
class Primitive;
class World;

// One primitive in one cell (its bucket follows from the cell). A
// primitive's entries are those of the cells of its cell range at its level.
struct CellEntry {
    Primitive* primitive;
    CellEntry* nextInBucket;
    std::int32_t x, y, z;
    std::int16_t level;
};

// An occupied cell of levels 1 to 3: entries of its own, or finer entries
// below it.
struct CellNode {
    std::uint16_t childBucket[8];  // buckets (not chains) of the child cells
    std::int16_t level;
    std::uint8_t childMask;
    std::int32_t count;
    std::uint32_t bucket;
    std::int32_t x, y, z;
    CellNode* nextInBucket;
};

class SpatialHash {
public:
    static const int kNumLevels = 4;
    // A primitive covers at most this many cells at its level, unless it is at
    // the top level or anchored at the level of cell size 32.
    static constexpr int kMaxCells = 100;
    static const int kAnchoredTopLevel = 2;
    // A primitive keeps its level as it moves, and turning can make it
    // cover far more cells there than it entered with: a rod 400 studs long
    // entered along an axis covers 50 cells of 8 studs, turned across the
    // diagonals some 2,000, and each move walked every one of them and the
    // entries in them (seconds a step for a thousand such rods). A move that
    // would give it more than this many cells enters it afresh at the level
    // its extents now choose. Parts of ordinary scenes never come near it.
    static constexpr int kMaxMovedCells = 8 * kMaxCells;
    // A primitive whose extents meet those of this many other primitives
    // with entries in one cell gets no entry there: it pairs with none of
    // the cell's entries, and no later newcomer, walk or query of the cell
    // meets it (the cells above and below still pair it). A crowd at one
    // spot so keeps at most kCrowdedCell^2 / 2 contacts and about
    // kCrowdedCell entries a cell, and every walk of the cell stays within
    // them; without the bound 20,000 parts made at one point kept some
    // 250,000 contacts and every move out of their cells walked all 20,000
    // entries, seconds a step. The rest pass through the crowd until they
    // move into cells with room. Parts of ordinary scenes, however densely
    // packed, meet a few dozen others and never reach it.
    static const int kCrowdedCell = 128;

    SpatialHash(World* world, ContactManager* listener);
    ~SpatialHash();
    SpatialHash(const SpatialHash&) = delete;
    SpatialHash& operator=(const SpatialHash&) = delete;

    // Chooses the level from the primitive's fresh extents and enters it.
    void insertPrimitive(Primitive* p);
    // Takes out every entry, then ends every contact of the primitive.
    void removePrimitive(Primitive* p);
    // Moves the primitive to the cells of the given extents at its level.
    void updatePrimitive(Primitive* p, const Extents& extents);
    // Whether updatePrimitive would move the primitive to other cells: it
    // only reads the primitive, so many may ask at once.
    static bool cellsChange(const Primitive* p, const Extents& extents);

    // Whether both primitives are in the hash and their cell ranges meet
    // (the finer range shifted to the coarser level).
    bool cellsOverlap(const Primitive* a, const Primitive* b) const;
    // The level of a primitive in the hash, or -1.
    static int levelOf(const Primitive* p);
    static float cellSize(int level) { return static_cast<float>(8 << level); }
    static std::int32_t cellCoordinate(float v, int level);
    static CellBox cellRange(const Extents& box, int level);
    // The bucket of a cell (the full table's index).
    static std::uint32_t bucketOf(std::int32_t x, std::int32_t y, std::int32_t z, int level);
    static std::uint32_t bucketMask(int level) { return 0xFFFFu >> level; }
    // The level the primitive would be entered at with these extents.
    static int chooseLevel(const Extents& box, bool anchored);

    // Calls f (primitive) for every entry of the cell.
    template <class F>
    void visitCell(int level, std::int32_t x, std::int32_t y, std::int32_t z, F&& f) const {
        for (CellEntry* e = entries[level].chain(bucketOf(x, y, z, level)); e; e = e->nextInBucket)
            if (e->x == x && e->y == y && e->z == z)
                f(e->primitive);
    }

    // The cells of the box's cell range at every level, level by level and
    // each level's cells in x, y, z order; of a range of more than
    // kDirectRangeCells cells in all, only those that hold entries (found
    // through the nodes), in the same order. A walk of their entries meets
    // what a walk of every cell would, in the same order, without looking
    // up the thousands of empty cells of a long or fast part's box.
    // Answers the cells and nodes it looked at: the cells put out, and for
    // a large range also the top-level cells looked up and the nodes
    // walked below them.
    static constexpr std::int64_t kDirectRangeCells = 512;
    std::int64_t rangeCells(const Extents& box, std::vector<CellKey>& out) const;

    std::int32_t getEntryCount() const { return entryCount; }
    std::int32_t getMaxBucketSize() const { return maxBucketSize; }
    std::int32_t getNodesAllocated() const { return nodesAllocated; }
    // Nodes in use (test and statistics aid).
    std::int32_t countNodes() const;
    // The chains of a level's entry and node tables (test and memory aid).
    std::size_t entryChains(int level) const { return entries[level].heads.size(); }
    std::size_t nodeChains(int level) const { return nodes[level].heads.size(); }

private:
    // The chains of one level's entries or nodes (T has nextInBucket).
    template <class T>
    struct Chains {
        static const std::size_t kFirstChains = 64;
        std::vector<T*> heads = std::vector<T*>(kFirstChains, nullptr);
        std::uint32_t mask = kFirstChains - 1;
        std::int32_t items = 0;
        T*& chain(std::uint32_t bucket) { return heads[bucket & mask]; }
        T* chain(std::uint32_t bucket) const { return heads[bucket & mask]; }
        // Counts one item more, doubling the chains (each chain splits into
        // two, keeping its order) while there are more items than chains.
        void add(int level);
        void remove() { --items; }
    };

    // Enters p into the cell unless the cell is crowded, and pairs it.
    void insertCell(Primitive* p, std::int32_t x, std::int32_t y, std::int32_t z, int level);
    // A new entry of p for the cell, not yet in its chain.
    CellEntry* addEntry(Primitive* p, std::int32_t x, std::int32_t y, std::int32_t z, int level);
    void removeEntry(CellEntry* e);
    // Takes out the entries of every cell of the range at the level.
    void removeAllEntries(Primitive* p, const CellBox& box, int level);
    CellEntry* findEntry(const Primitive* p, std::int32_t x, std::int32_t y, std::int32_t z, int level) const;
    CellNode* findNode(int level, std::int32_t x, std::int32_t y, std::int32_t z) const;
    CellNode* findOrCreateNode(int level, std::int32_t x, std::int32_t y, std::int32_t z);
    void clearChild(int level, std::int32_t x, std::int32_t y, std::int32_t z, int child);
    void removeNode(CellNode* node);
    void pairWithCell(Primitive* p, int level, std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t bucket,
                      int& visited);
    void pairDownwards(Primitive* p, const CellNode* node, int& visited);
    // Appends the node's cell if it holds entries, then its occupied child
    // cells within the ranges (by level) and theirs. Answers the nodes
    // walked.
    std::int64_t occupiedBelow(const CellNode* node, const CellBox* ranges, std::vector<CellKey>& out) const;
    // Whether the box meets the fuzzy extents of kCrowdedCell primitives
    // other than p with entries in the cell; the walk ends there.
    static bool isCrowded(const CellEntry* chain, const Primitive* p, const Extents& box, std::int32_t x,
                          std::int32_t y, std::int32_t z);
    void removeStaleContacts(Primitive* p);
    void insertRange(Primitive* p, const CellBox& box, int level);
    // Takes out p's entries and enters it at the level its extents choose.
    void reenterPrimitive(Primitive* p, const Extents& extents);
    // Lists the far ends of p's contacts, for the insertion of p's entries.
    void startPairing(Primitive* p);

    std::int32_t nodesAllocated = 0;
    ContactManager* listener;
    Chains<CellEntry> entries[kNumLevels];
    Chains<CellNode> nodes[kNumLevels];
    // Every entry and node ever made; the bucket chains and the free lists
    // link them without owning them.
    static constexpr std::size_t kEntriesPerSlab = 1024;
    std::vector<std::unique_ptr<CellEntry[]>> entryStore;
    std::size_t entriesLeftInSlab = 0;
    static constexpr std::size_t kNodesPerSlab = 512;
    std::vector<std::unique_ptr<CellNode[]>> nodeStore;
    std::size_t nodesLeftInSlab = 0;
    CellEntry* freeEntries0 = nullptr;
    CellEntry* freeEntries = nullptr;
    CellNode* freeNodes = nullptr;
    std::int32_t entryCount = 0;
    std::int32_t maxBucketSize = 0;
    V3D::Array<Edge*> scratch;
    // The far ends of the contacts of the primitive whose entries are being
    // inserted, the new ones included, marked by the world index of each far
    // end: pairedStamp[i] == pairingStamp when primitive i is paired. One
    // look-up per visited entry, so inserting a primitive into a crowded
    // cell costs the entries of the cell, not their square.
    std::vector<std::uint32_t> pairedStamp;
    std::uint32_t pairingStamp = 0;
    // The extents the primitive whose entries are being inserted enters
    // with.
    const Extents* enteringExtents = nullptr;
    bool isPaired(const Primitive* q) const;
    void markPaired(const Primitive* q);
};

}  // namespace VNT
