#include "physics/geometry/Geometry.h"

#include "physics/geometry/Ball.h"
#include "physics/geometry/Block.h"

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
