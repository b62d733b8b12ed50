/*
 * Registers the creatable MotorFeature class and draws it as a cylinder longer than Hole's, with
 * the same radius.
 */
#include "world/joints/MotorFeature.h"

namespace VNT {

const char sMotorFeature[] = "MotorFeature";

void MotorFeature::registerClass() {
    classDescriptor();
    creator();
}

MotorFeature::MotorFeature() { setName("MotorFeature"); }

void MotorFeature::render3dAdorn(Adorn* adorn) { drawCylinder(adorn, 1.0f, 0.3f, V3D::Color3(1.0f, 1.0f, 0.0f)); }

}  // namespace VNT
