// An angular servo about a hinge axis: two axis points on the first body and
// one lever point on each body measure the relative angle (counting whole
// turns), and a torque proportional to the error drives it toward a setpoint
// that the motor joints steer.
#pragma once

#include "physics/kernel/Connector.h"

#include <cstdint>

namespace VNT {

class Point;

class RotateConnector : public Connector {
public:
    // The torque stiffness is a x b^2.
    RotateConnector(Point* axisA, Point* axisB, Point* leverA, Point* leverB, float a, float b);

    void computeForce(float dt, bool throttling) override;
    Body* getBody(std::int32_t i) const override;

    // The measured angle of the last substep, with whole turns.
    float getAngle() const;

    float torqueStiffness;
    Point* axisA;
    Point* axisB;
    Point* leverA;
    Point* leverB;
    float lastAngle = 0.0f;
    std::int32_t turns = 0;
    float targetAngle = 0.0f;
    float desiredAngle = 0.0f;
    // Change of desiredAngle per substep.
    float desiredStep = 0.0f;
    bool resync = false;
};

}  // namespace VNT
