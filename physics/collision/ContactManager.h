// The broadphase of a world: keeps every primitive in the spatial hash,
// makes a contact when two primitives come to share a cell and removes it
// when they no longer do, and answers the world's collision queries.
#pragma once

#include "physics/collision/CellBox.h"
#include "physics/collision/Contact.h"
#include "physics/collision/SlotAllocator.h"
#include "V3D/Array.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class Extents;
class HitTestFilter;
class KernelWorkers;
class Primitive;
class SpatialHash;
class World;

class ContactManager {
public:
    // Rays longer than this are cut.
    static constexpr float kMaxRayLength = 5000.0f;
    // The most contacts a world holds (about 100 MB of them, and up to four
    // times that in connectors while they all touch; a pile of some 50,000
    // parts holds this many). Parts that come to share cells while the world
    // holds this many get no contact and pass through each other; a warning
    // says so once per world. Without a bound, n parts piled into one spot
    // make n^2 / 2 contacts: 5,000 such bricks made 12.5 million, more than
    // a gigabyte, and their connectors took 16 GB in the first step.
    static constexpr std::int32_t kMaxContacts = 1 << 20;

    explicit ContactManager(World* world);
    ~ContactManager();
    ContactManager(const ContactManager&) = delete;
    ContactManager& operator=(const ContactManager&) = delete;

    void insertPrimitive(Primitive* p);
    void removePrimitive(Primitive* p);
    // After a move or resize: the primitive's fresh extents.
    void onPrimitiveMoved(Primitive* p);
    // Once per kernel step: the extents the world has already brought up to
    // date. With helper threads, they first find the primitives whose cells
    // change; those then move in list order, as on one thread. Answers the
    // contacts the moves made beyond `allowance` for each primitive (the
    // world charges them to its budget of new contacts).
    std::int64_t onPrimitivesMoved(const V3D::Array<Primitive*>& moving, KernelWorkers* pool = nullptr,
                                   std::int32_t allowance = 0);
    // Replaces every contact of the primitive by one of the kind its new shape needs.
    void onGeometryChanged(Primitive* p);

    void onNewPair(Primitive* a, Primitive* b);
    void onPairRemoved(Primitive* a, Primitive* b);
    // Ends a contact the caller holds: no search of the primitives' lists,
    // which a part crossing hundreds of others would make for each one.
    void endContact(Edge* c) { end(c); }

    // A new contact of the kind the two shapes need (ball first), or null
    // when either shape is the empty shape.
    static std::unique_ptr<Contact> createContact(Primitive* a, Primitive* b);
    // The same, made in one of the manager's slots.
    Contact* makeContact(Primitive* a, Primitive* b);

    // Appends every primitive other than `ignore` whose fuzzy extents meet the
    // box (bounds inclusive), each once, in the order found. Answers the
    // broadphase cells, nodes and entries the query walked.
    std::int64_t getPrimitivesTouchingExtents(const Extents& box, const Primitive* ignore, V3D::Array<Primitive*>& out);

    // The ray cast. The ray's direction gives the maximum length (at most
    // 5000). Answers the nearest accepted primitive with its hit point and
    // whether the origin lies inside it, or null with (0, 0, 0) and false.
    Primitive* getHit(const V3D::Ray& ray, const std::vector<const Primitive*>* ignore, const HitTestFilter* filter,
                      V3D::Vector3& hitPoint, bool& inside);
    Primitive* getHitIgnoring(const V3D::Ray& ray, const std::vector<const Primitive*>& ignore,
                              const HitTestFilter* filter, V3D::Vector3& hitPoint, bool& inside);
    // A ray of unit direction cast over maxLength; distance is 0 without a hit.
    Primitive* getHitWithin(const V3D::Ray& ray, const Primitive* ignore, const HitTestFilter* filter, float maxLength,
                            V3D::Vector3& hitPoint, float& distance);

    // Whether a primitive of the array has a contact with a primitive outside
    // it whose shapes overlap by more than the margin.
    bool touchesOthers(const V3D::Array<Primitive*>& primitives, float margin);
    bool touchesAnything(Primitive* p, float margin);

    SpatialHash* getSpatialHash() const { return spatialHash.get(); }
    std::int32_t entryCount() const;
    std::int32_t maxBucketSize() const;

private:
    // Hands the contact to the world's stages.
    void adopt(Contact* c);
    // Takes the contact out of the world's stages and deletes it.
    void end(Edge* c);

    // Every contact of the world lives in one of these slots (a world holds
    // some twenty per part); the primitives' lists and the stages refer to
    // them.
    SlotAllocator contacts;
    std::unique_ptr<SpatialHash> spatialHash;
    World* world;
    V3D::Array<Primitive*> scratch;
    // Per moving primitive, whether its cells change (see onPrimitivesMoved).
    std::vector<std::uint8_t> cellsChanged;
    // The overlap query keeps each primitive once: seenStamp[i] == queryStamp
    // when the primitive of world index i was met in the current query.
    std::vector<std::uint32_t> seenStamp;
    // The cells a query walks (see SpatialHash::rangeCells).
    std::vector<CellKey> queryCells;
    std::uint32_t queryStamp = 0;
    std::int32_t liveContacts = 0;
    // Contacts made since the manager was made.
    std::int64_t contactsMade = 0;
    // Moves the primitive to its extents' cells and answers the contacts it
    // made beyond the allowance.
    std::int64_t movePrimitive(Primitive* p, std::int32_t allowance);
    bool warnedFull = false;
};

}  // namespace VNT
