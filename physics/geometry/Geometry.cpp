/*
 * Makes shapes from a type number; any number but BALL or BLOCK yields the one shared empty shape,
 * which Owned's deleter leaves alive.
 */
#include "physics/geometry/Geometry.h"

#include "physics/geometry/Ball.h"
#include "physics/geometry/Block.h"

namespace VNT {

Geometry* Geometry::emptyGeometry() {
    static Geometry* empty = new Geometry();
    return empty;
}

Geometry::Owned Geometry::create(std::int32_t geometryType) {
    switch (geometryType) {
    case BALL: return Owned(new Ball());
    case BLOCK: return Owned(new Block());
    default: return Owned(emptyGeometry());
    }
}

}  // namespace VNT
