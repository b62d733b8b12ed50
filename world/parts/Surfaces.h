// The six face handles of a part, in the order Top, Bottom, Left, Right,
// Front, Back, and the questions asked of a part's faces as a whole.
#pragma once

#include "V3D/NormalId.h"
#include "world/parts/Surface.h"

namespace VNT {

class PartInstance;
namespace Reflection {
class PropertyDescriptor;
}

class Surfaces {
public:
    explicit Surfaces(PartInstance* part);
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;

    // The handle of a face; any value that is not Bottom, Left, Right, Front
    // or Back gives Top's.
    Surface& surface(int face);
    const Surface& surface(int face) const;

    // The reflected properties of a face; a value that is no face gives Top's.
    static const Reflection::PropertyDescriptor* surfaceTypeDescriptor(int face);
    static const Reflection::PropertyDescriptor* surfaceInputDescriptor(int face);
    static const Reflection::PropertyDescriptor* paramADescriptor(int face);
    static const Reflection::PropertyDescriptor* paramBDescriptor(int face);
    static bool isSurfaceTypeDescriptor(const Reflection::PropertyDescriptor* descriptor);

    // Bottom is Inlet and the four sides are Smooth; Top is not examined.
    bool hasInletBottomAndSmoothSides() const;

private:
    Surface top;
    Surface bottom;
    Surface left;
    Surface right;
    Surface front;
    Surface back;
};

}  // namespace VNT
