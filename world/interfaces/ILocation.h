// The frame at which an object stands in the world.
#pragma once

#include "V3D/CoordinateFrame.h"

namespace VNT {

class ILocation {
public:
    virtual ~ILocation() = default;
    virtual V3D::CoordinateFrame getLocation() = 0;
};

}  // namespace VNT
