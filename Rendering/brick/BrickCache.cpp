// The process-wide cache of bricks: up to four variations per size, surface
// types and colour, the unused ones dropped at every hundredth new brick.
#include "Rendering/brick/BrickMesh.h"

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/builders/MeshRandom.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

namespace VNT::ViewNew {
namespace {

// Sizes compare as exact floats, so two sizes that differ only in the last bit get separate
// entries. Clothing and the bevel switch are not part of the key.
struct Key {
    V3D::Vector3 size;
    std::uint32_t surfaceTypes;
    std::int32_t colour;

    bool operator<(const Key& o) const {
        return std::tie(size.x, size.y, size.z, surfaceTypes, colour) <
               std::tie(o.size.x, o.size.y, o.size.z, o.surfaceTypes, o.colour);
    }
};

struct Entry {
    std::uint32_t count = 0;
    std::shared_ptr<BrickMesh> slots[4];
};

struct Cache {
    // Recursive because getMesh calls purgeUnused while it already holds the lock; a plain mutex
    // would deadlock there.
    std::recursive_mutex mutex;
    int builds = 0;
    std::map<Key, Entry> entries;

    static Cache& instance() {
        // Never destroyed: bricks may still be released during exit.
        static Cache* cache = new Cache;
        return *cache;
    }
};

std::atomic<bool> bevelsEnabled{true};

// With bevels on, the bevelled level first and then the plain one with the
// same tilts; otherwise the plain level alone.
std::shared_ptr<BrickMesh> makeBrick(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour,
                                     const BrickMesh::Clothing* clothing) {
    // The constructor below draws the random tilts into this, and the second build only reads
    // them, so the bevelled build has to come first.
    BrickMesh::Tilts tilts;
    std::shared_ptr<BrickMesh> brick;
    if (bevelsEnabled) {
        brick = std::make_shared<BrickMesh>(size, surfaceTypes, colour, BrickMesh::kBevel, tilts, true, clothing);
        brick->buildBrick(size, surfaceTypes, colour, 0.0f, tilts, false, clothing);
    } else {
        brick = std::make_shared<BrickMesh>(size, surfaceTypes, colour, 0.0f, tilts, true, clothing);
    }
    prepareShadowGeometry(*brick);
    return brick;
}

}  // namespace

std::shared_ptr<BrickMesh> BrickMesh::make(const V3D::Vector3& size, std::uint32_t surfaceTypes,
                                           const BrickColor& colour) {
    return makeBrick(size, surfaceTypes, colour, nullptr);
}

// Builds a new brick on each call and leaves the cache alone, since Key could not tell two
// clothings apart.
std::shared_ptr<BrickMesh> BrickMesh::createClothed(const V3D::Vector3& size, std::uint32_t surfaceTypes,
                                                    const BrickColor& colour, const Clothing& clothing) {
    return makeBrick(size, surfaceTypes, colour, &clothing);
}

std::shared_ptr<BrickMesh> BrickMesh::getMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes,
                                              const BrickColor& colour) {
    Cache& cache = Cache::instance();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex);
    // Adds an empty entry for a new key. The reference stays good through the purge below, which
    // empties slots but erases no map entries.
    Entry& entry = cache.entries[Key{size, surfaceTypes, colour.number()}];
    int slot;
    if (entry.count == 4) {
        slot = meshRandomInRange(0, 3);
    } else {
        // Slot 3 is taken two times in three.
        const int r = meshRandomInRange(0, 8);
        // Draws 0, 1 and 2 pick their own slot; 3 to 8, six draws of nine, all land on slot 3.
        slot = r < 3 ? r : 3;
    }
    if (!entry.slots[slot]) {
        // This local reference keeps the new brick alive through the purge: slot and local make a
        // use count of 2. With the slot alone the count would be 1, and the purge would empty it
        // before the return.
        const std::shared_ptr<BrickMesh> brick = make(size, surfaceTypes, colour);
        entry.slots[slot] = brick;
        ++entry.count;
        if (++cache.builds % 100 == 0)
            purgeUnused();
    }
    return entry.slots[slot];
}

void BrickMesh::purgeUnused() {
    Cache& cache = Cache::instance();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex);
    // A use count of 1 means only the cache holds the brick. The lock keeps getMesh from handing
    // out another reference between the test and the reset.
    for (auto& [key, entry] : cache.entries)
        for (auto& slot : entry.slots)
            if (slot && slot.use_count() == 1)
                slot.reset();
}

// Bricks that callers still hold live on through their own references. The build count is not
// reset, so the purge rhythm carries on.
void BrickMesh::clearCache() {
    Cache& cache = Cache::instance();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex);
    cache.entries.clear();
}

int BrickMesh::cacheBuilds() {
    Cache& cache = Cache::instance();
    std::lock_guard<std::recursive_mutex> lock(cache.mutex);
    return cache.builds;
}

// Affects only bricks built afterwards; cached ones keep the levels they were built with.
void BrickMesh::setBevels(bool on) { bevelsEnabled = on; }
bool BrickMesh::getBevels() { return bevelsEnabled; }

}  // namespace VNT::ViewNew
