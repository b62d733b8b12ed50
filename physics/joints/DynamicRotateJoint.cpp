/*
 * Turns the controller input chosen on primitive0's motor face into a signed motor value. Each
 * uiStep stores the value and, if it is not zero, wakes the assemblies of both primitives.
 */
#include "physics/joints/DynamicRotateJoint.h"

#include "physics/Controller.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "V3D/NormalId.h"

#include <cmath>

namespace VNT {

float DynamicRotateJoint::getMotorInput(std::int32_t envStepId) const {
    const NormalId face = vector3ToNormalId(getCoordinateFrame(0).rotation.getColumn(2));
    const SurfaceData& data = primitive0->getSurfaceInput(face);
    const Controller* controller = primitive0->getController();
    const float v = controller ? controller->getValue(data.input) : 0.0f;
    const float a = data.paramA;
    const float b = data.paramB;
    switch (data.input) {
    case Controller::NoInput: return 0.0f;
    // Inputs within 0.1 of zero count as none. With a = -0.5, v = -1 gives -0.5 here and 0.5 for
    // RightTread.
    case Controller::LeftTread: return v < -0.1f ? v * std::fabs(a) : (v > 0.1f ? v * std::fabs(b) : 0.0f);
    case Controller::RightTread: return v < -0.1f ? -(v * std::fabs(a)) : (v > 0.1f ? -(v * std::fabs(b)) : 0.0f);
    case Controller::Constant: return b;
    case Controller::Sin: return a * std::sin(b * (static_cast<float>(envStepId) / 30.0f));
    default: return v < -0.1f ? -(v * a) : (v > 0.1f ? v * b : 0.0f);
    }
}

void DynamicRotateJoint::uiStep(std::int32_t envStepId) {
    motorValue = getMotorInput(envStepId);
    // The zero is already stored, so an idle motor keeps no assembly awake.
    if (motorValue == 0.0f)
        return;
    if (World* world = findWorld()) {
        world->wakeAssembly(primitive0, true);
        world->wakeAssembly(primitive1, true);
    }
}

}  // namespace VNT
