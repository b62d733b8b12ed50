/*
 * Registers the creatable Hole class and draws it with the cylinder helper from Feature.
 */
#include "world/joints/Hole.h"

namespace VNT {

const char sHole[] = "Hole";

void Hole::registerClass() {
    classDescriptor();
    creator();
}

Hole::Hole() { setName("Hole"); }

void Hole::render3dAdorn(Adorn* adorn) { drawCylinder(adorn, 0.2f, 0.3f, V3D::Color3(0.0f, 0.0f, 0.0f)); }

}  // namespace VNT
