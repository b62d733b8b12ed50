// Figures drawn through the adornment interface's own operations.
#pragma once

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/NormalId.h"

namespace VNT {

class Adorn;

namespace DrawAdorn {

// An opaque cylinder of the radius and length centred on the frame's
// origin, its axis the frame's outward normal of the face (Back: the frame's
// z axis). Leaves the adorn's object frame turned onto that axis.
void faceCylinder(Adorn* adorn, const V3D::CoordinateFrame& frame, NormalId face, float length, float radius,
                  const V3D::Color3& color);

}  // namespace DrawAdorn
}  // namespace VNT
