/*
 * Turns a geometry type into a shape: balls and blocks are new objects, any other type gets the
 * one shared empty shape.
 */
#include "physics/Geometry.h"

#include "physics/Ball.h"
#include "physics/Block.h"

namespace VNT {

Geometry* Geometry::emptyGeometry() {
    static Geometry* empty = new Geometry();
    return empty;
}

Geometry* Geometry::create(std::int32_t geometryType) {
    switch (geometryType) {
    case BALL:
        return new Ball();
    case BLOCK:
        return new Block();
    default:
        return emptyGeometry();
    }
}

}  // namespace VNT
