/*
 * Computes lattice points and axis-aligned boxes for code that moves and drags parts. A box under
 * construction starts as a default Extents, which counts as empty, and grows by componentwise
 * minimum and maximum. Boxes under a rotated frame go through their eight corners, so the result
 * encloses the turned box and can be larger than it.
 */
#include "editing/Grid.h"

#include "physics/Primitive.h"
#include "V3D/Math.h"

#include <algorithm>
#include <cmath>

namespace VNT {
namespace Math {

const V3D::Vector3& dragGrid() {
    static const V3D::Vector3 grid(1.0f, 0.1f, 1.0f);
    return grid;
}

const V3D::Vector3& axisMoveGrid() {
    static const V3D::Vector3 grid(1.0f, 0.4f, 1.0f);
    return grid;
}

V3D::Vector3 snapToGrid(const V3D::Vector3& v) { return toGrid(v, dragGrid()); }

Extents boxFromCorners(const V3D::Vector3& a, const V3D::Vector3& b) {
    return Extents(V3D::Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                   V3D::Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)));
}

namespace {

// An empty box is replaced rather than merged, so its placeholder corners never mix with p.
Extents grow(const Extents& box, const V3D::Vector3& p) {
    if (isEmpty(box))
        return Extents(p, p);
    return unionOf(box, Extents(p, p));
}

template <class List>
Extents extentsOfList(const List& primitives, int count) {
    Extents result;
    for (int i = 0; i < count; ++i) {
        Primitive* p = primitives[i];
        // A primitive's box is centred on its frame, hence the corners at minus and plus half the
        // size.
        const V3D::Vector3 half = p->getSize() * 0.5f;
        result = unionOf(result, worldExtents(Extents(-half, half), p->getCoordinateFrame()));
    }
    return result;
}

}  // namespace

Extents worldExtents(const Extents& box, const V3D::CoordinateFrame& frame) {
    Extents result;
    // All eight corners are needed because a rotation can make any of them the outermost. A 4 by 1
    // by 2 box turned 45 degrees about Y becomes about 4.24 wide in both X and Z.
    for (int i = 0; i < 8; ++i)
        result = grow(result, frame.pointToWorldSpace(box.getCorner(i)));
    return result;
}

Extents relativeExtents(const Extents& box, const V3D::CoordinateFrame& a, const V3D::CoordinateFrame& b) {
    Extents result;
    for (int i = 0; i < 8; ++i)
        result = grow(result, b.pointToObjectSpace(a.pointToWorldSpace(box.getCorner(i))));
    return result;
}

Extents primitiveExtents(const std::vector<Primitive*>& primitives) {
    return extentsOfList(primitives, static_cast<int>(primitives.size()));
}

Extents primitiveExtents(const V3D::Array<Primitive*>& primitives) {
    return extentsOfList(primitives, primitives.size());
}

Extents unionOf(const Extents& a, const Extents& b) {
    return Extents(
        V3D::Vector3(std::min(a.low().x, b.low().x), std::min(a.low().y, b.low().y), std::min(a.low().z, b.low().z)),
        V3D::Vector3(std::max(a.high().x, b.high().x), std::max(a.high().y, b.high().y),
                     std::max(a.high().z, b.high().z)));
}

bool isEmpty(const Extents& box) {
    // The negated form makes a NaN component count as empty too.
    return !(box.low().x <= box.high().x && box.low().y <= box.high().y && box.low().z <= box.high().z);
}

V3D::Plane facePlane(const Extents& box, NormalId face) {
    return V3D::Plane(normalIdToVector3(face), box.getFaceCenter(face));
}

// Measures to the infinite face planes, not to the faces' areas. For a box from (0, 0, 0) to (4,
// 1, 4), the point (3.9, 1.5, 2) gives Right at 0.1, although it lies above Top at 0.5. The array
// order must match the values of NormalId, since the index is cast to it.
NormalId closestFace(const Extents& box, const V3D::Vector3& point) {
    const float distances[6] = {std::fabs(point.x - box.high().x), std::fabs(point.y - box.high().y),
                                std::fabs(point.z - box.high().z), std::fabs(point.x - box.low().x),
                                std::fabs(point.y - box.low().y),  std::fabs(point.z - box.low().z)};
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (distances[i] < distances[best])
            best = i;
    return static_cast<NormalId>(best);
}

}  // namespace Math
}  // namespace VNT
