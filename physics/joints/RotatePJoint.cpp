/*
 * Spreads each change of the motor value over 19 substeps.
 */
#include "physics/joints/RotatePJoint.h"

#include "physics/joints/RotateConnector.h"

namespace VNT {

void RotatePJoint::assemblyStep() {
    if (!rotateConnector)
        return;
    const float x = motorValue;
    if (rotateConnector->targetAngle != x) {
        rotateConnector->targetAngle = x;
        // Going from 0 to 1.9 moves the setpoint 0.1 per substep.
        rotateConnector->desiredStep = (x - rotateConnector->desiredAngle) / 19.0f;
    } else {
        // An unchanged value ends the ramp exactly on target, clearing rounding error.
        rotateConnector->desiredAngle = x;
        rotateConnector->desiredStep = 0.0f;
    }
}

}  // namespace VNT
