/*
 * Exposes the speed limit and the two angles of a MotorJoint as reflected properties. The values
 * live in the kernel joint, and each setter writes there before raising the change, skipping a
 * value equal to the present one.
 */
#include "world/joints/Motor.h"

#include "core/reflection/PropertyDescriptor.h"

#include <cmath>

namespace VNT {

const char sMotor[] = "Motor";

namespace {

using namespace Reflection;

const PropertyDescriptor* propMaxVelocity = nullptr;
const PropertyDescriptor* propDesiredAngle = nullptr;
const PropertyDescriptor* propCurrentAngle = nullptr;

}  // namespace

void Motor::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propMaxVelocity = &property<Motor>("MaxVelocity", "Data", &Motor::getMaxVelocity, &Motor::setMaxVelocity,
                                       PropertyFlags::Standard);
    propDesiredAngle = &property<Motor>("DesiredAngle", "Data", &Motor::getDesiredAngle, &Motor::setDesiredAngle,
                                        PropertyFlags::Standard);
    propCurrentAngle = &property<Motor>("CurrentAngle", "Data", &Motor::getCurrentAngle, &Motor::setCurrentAngle,
                                        PropertyFlags::Standard);
}

// The base takes ownership of the new joint; the cast in motorJoint() relies on its being a
// MotorJoint.
Motor::Motor() : DescribedCreatable<Motor, JointInstance, sMotor>(new MotorJoint()) { setName("Motor"); }

void Motor::setMaxVelocity(float value) {
    if (value == motorJoint()->maxVelocity)
        return;
    motorJoint()->maxVelocity = value;
    raisePropertyChanged(propMaxVelocity);
}

void Motor::setDesiredAngle(float value) {
    const float d = motorJoint()->desiredAngle;
    // The threshold is (|value| + 1) * 0.0349. Going from 0.95 to 1.0, the step 0.05 is under
    // 0.0698 and is dropped; from 0.9 the step 0.1 passes. The negated test also drops a NaN.
    if (value == d || !(std::fabs(value - d) > (std::fabs(value) + 1.0f) * 0.034906585f))
        return;
    motorJoint()->desiredAngle = value;
    raisePropertyChanged(propDesiredAngle);
}

void Motor::setCurrentAngle(float value) {
    if (value == motorJoint()->getCurrentAngle())
        return;
    motorJoint()->setCurrentAngle(value);
    raisePropertyChanged(propCurrentAngle);
}

}  // namespace VNT
