// The building lattice: the grids the studio's tools snap to, and the small
// operations on axis-aligned extents and box faces that the group mover, the
// part dragger and the drag tools share.
#pragma once

#include "physics/geometry/Extents.h"
#include "V3D/Array.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/NormalId.h"
#include "V3D/Plane.h"
#include "V3D/Vector3.h"

#include <vector>

namespace VNT {

class Primitive;

namespace Math {

// Steps in studs per axis. Group moves, the insertion point, mouse points on
// the ground and the stud reference of a part use the drag grid.
const V3D::Vector3& dragGrid();
// The axis-move tool's handles and steps.
const V3D::Vector3& axisMoveGrid();

// toGrid with the drag grid: each component divided by its step in single
// precision, rounded half to even, multiplied back.
V3D::Vector3 snapToGrid(const V3D::Vector3& v);

// The extents spanned by two points given in any order.
Extents boxFromCorners(const V3D::Vector3& a, const V3D::Vector3& b);
// The extents of the eight corners of an object-space box moved by frame.
Extents worldExtents(const Extents& box, const V3D::CoordinateFrame& frame);
// The extents of a box in a's object space, seen in b's object space.
Extents relativeExtents(const Extents& box, const V3D::CoordinateFrame& a, const V3D::CoordinateFrame& b);
// The union of the primitives' boxes in world space; the empty extents for
// no primitives.
Extents primitiveExtents(const std::vector<Primitive*>& primitives);
Extents primitiveExtents(const V3D::Array<Primitive*>& primitives);
// The union of two extents.
Extents unionOf(const Extents& a, const Extents& b);
// True for the empty extents (any low component above its high one).
bool isEmpty(const Extents& box);

// The plane through the centre of a face of an object-space box, with the
// face's outward unit normal.
V3D::Plane facePlane(const Extents& box, NormalId face);
// The face whose plane lies nearest to the point; ties go to the earlier of
// Right, Top, Back, Left, Bottom, Front.
NormalId closestFace(const Extents& box, const V3D::Vector3& point);

}  // namespace Math
}  // namespace VNT
