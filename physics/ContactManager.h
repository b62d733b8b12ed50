// The broadphase of a world. Until the spatial hash exists it keeps no
// cells: moves are not tracked, no contacts are made, and the overlap query
// scans the world's primitives.
#pragma once

#include "V3D/Array.h"

#include <cstdint>

namespace VNT {

class Primitive;
class World;

class ContactManager {
public:
    explicit ContactManager(World* world) : world(world) {}

    void insertPrimitive(Primitive* p) {}
    void removePrimitive(Primitive* p) {}
    void onPrimitiveMoved(Primitive* p) {}
    void onGeometryChanged(Primitive* p) {}
    void onPrimitivesMoved(const V3D::Array<Primitive*>& moving) {}
    // Appends every primitive of the world other than p whose fuzzy extents
    // touch p's.
    void getPrimitivesTouchingExtents(Primitive* p, V3D::Array<Primitive*>& out);
    std::int32_t entryCount() const { return 0; }
    std::int32_t maxBucketSize() const { return 0; }

private:
    World* world;
};

}  // namespace VNT
