/*
 * Holds one Surface handle per face of a single part and picks among them by face number.
 * Questions about descriptors or about the faces together are forwarded to Surface's static
 * functions, so the rules live in one place.
 */
#include "world/parts/Surfaces.h"

namespace VNT {

// Only stores the pointer in each handle, without calling into the part.
Surfaces::Surfaces(PartInstance* part)
    : top(part, FaceTop),
      bottom(part, FaceBottom),
      left(part, FaceLeft),
      right(part, FaceRight),
      front(part, FaceFront),
      back(part, FaceBack) {}

// The cast to const selects the other overload; without it this function would call itself
// endlessly. Casting const away again is valid because this object is not const.
Surface& Surfaces::surface(int face) { return const_cast<Surface&>(static_cast<const Surfaces*>(this)->surface(face)); }

const Surface& Surfaces::surface(int face) const {
    switch (face) {
    case FaceBottom: return bottom;
    case FaceLeft: return left;
    case FaceRight: return right;
    case FaceFront: return front;
    case FaceBack: return back;
    default: return top;
    }
}

const Reflection::PropertyDescriptor* Surfaces::surfaceTypeDescriptor(int face) {
    return Surface::surfaceTypeDescriptor(face);
}

const Reflection::PropertyDescriptor* Surfaces::surfaceInputDescriptor(int face) {
    return Surface::surfaceInputDescriptor(face);
}

const Reflection::PropertyDescriptor* Surfaces::paramADescriptor(int face) { return Surface::paramADescriptor(face); }

const Reflection::PropertyDescriptor* Surfaces::paramBDescriptor(int face) { return Surface::paramBDescriptor(face); }

bool Surfaces::isSurfaceTypeDescriptor(const Reflection::PropertyDescriptor* descriptor) {
    return Surface::isSurfaceTypeDescriptor(descriptor);
}

// No separate part pointer is kept; all six handles share the same part, so top's serves.
bool Surfaces::hasInletBottomAndSmoothSides() const { return Surface::hasInletBottomAndSmoothSides(top.getPart()); }

}  // namespace VNT
