/*
 * Measures the hinge angle from the points' world positions, then applies opposite torques to the
 * two bodies and advances the setpoint. Turn counting compares with the angle of the previous
 * call, so the hinge must turn by well under half a turn between calls.
 */
#include "physics/joints/RotateConnector.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/Point.h"

#include <cmath>

namespace VNT {

namespace {
const float kPi = 3.14159265f;
}

RotateConnector::RotateConnector(Point* axisA, Point* axisB, Point* leverA, Point* leverB, float a, float b)
    : torqueStiffness(a * b * b), axisA(axisA), axisB(axisB), leverA(leverA), leverB(leverB) {}

Body* RotateConnector::getBody(std::int32_t i) const { return i ? leverB->body : leverA->body; }

float RotateConnector::getAngle() const { return lastAngle + 2.0f * kPi * static_cast<float>(turns); }

void RotateConnector::computeForce(float dt, bool throttling) {
    V3D::Vector3 u = axisB->worldPosition - axisA->worldPosition;
    const float length = u.length();
    if (length > 1e-6f)
        u = u / length;
    V3D::Vector3 rA = leverA->worldPosition - axisA->worldPosition;
    V3D::Vector3 rB = leverB->worldPosition - axisA->worldPosition;
    // Only the parts perpendicular to the axis count for the angle.
    rA = rA - u * u.dot(rA);
    rB = rB - u * u.dot(rB);
    const float phi = std::atan2(u.dot(rA.cross(rB)), rA.dot(rB));
    // Crossing pi adds a turn: 3.1 followed by -3.1 reads as about 3.18, not as a jump back.
    if (lastAngle > kPi / 2.0f && phi < -kPi / 2.0f)
        ++turns;
    else if (lastAngle < -kPi / 2.0f && phi > kPi / 2.0f)
        --turns;
    lastAngle = phi;
    const float theta = getAngle();
    if (resync) {
        resync = false;
        // The setpoint restarts halfway between itself and the measured angle.
        desiredAngle = (theta + desiredAngle) / 2.0f;
    }
    const float torque = torqueStiffness * (desiredAngle - theta);
    desiredAngle += desiredStep;
    leverA->body->accumulateTorque(u * -torque);
    leverB->body->accumulateTorque(u * torque);
}

}  // namespace VNT
