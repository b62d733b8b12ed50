// Helpers of the axis-aligned boxes that positioned instances answer as
// their extents.
#pragma once

#include "V3D/AABox.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

namespace VNT {
namespace Bounds {

// Minimum at plus infinity, maximum at minus infinity: merging anything
// into it gives that thing.
V3D::AABox empty();
bool isEmpty(const V3D::AABox& box);
V3D::AABox merge(const V3D::AABox& a, const V3D::AABox& b);
// From minus half to plus half the size.
V3D::AABox ofSize(const V3D::Vector3& size);
// The axis-aligned bounds of the box carried through the frame.
V3D::AABox transformed(const V3D::CoordinateFrame& frame, const V3D::AABox& box);
inline V3D::Vector3 center(const V3D::AABox& box) { return (box.low() + box.high()) * 0.5f; }
inline V3D::Vector3 size(const V3D::AABox& box) { return box.high() - box.low(); }

}  // namespace Bounds
}  // namespace VNT
