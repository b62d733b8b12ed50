#include "physics/joints/RotateVJoint.h"

#include "physics/joints/RotateConnector.h"

namespace VNT {

void RotateVJoint::assemblyStep() {
    if (!rotateConnector)
        return;
    // Eight kernel steps of 19 substeps make one world step.
    rotateConnector->desiredStep = motorValue / 8.0f / 19.0f;
    // A stopped motor holds where it is rather than pull back to its setpoint.
    if (rotateConnector->desiredStep == 0.0f)
        rotateConnector->resync = true;
}

}  // namespace VNT
