// What the renderers, the ray hit test and the adornments read of a part:
// its shape, size, colour, opacity, face types and frame.
#pragma once

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"
#include "world/parts/PartType.h"
#include "world/parts/SurfaceType.h"

namespace VNT {

struct PartFrameRecord {
    Part::PartType shape = Part::BLOCK;
    V3D::Vector3 size;
    V3D::Color3 color;
    float alpha = 1.0f;
    // By face number: +X, +Y, +Z, -X, -Y, -Z.
    SurfaceType surfaces[6] = {SMOOTH, SMOOTH, SMOOTH, SMOOTH, SMOOTH, SMOOTH};
    V3D::CoordinateFrame frame;
};

}  // namespace VNT
