/*
 * Evaluates a contact's spring for callers that hold a Connector and tallies how many evaluations
 * found the shapes touching. computeForce adds one to either count, countEvaluations also takes
 * whole batches, and readActiveRatio turns both into a share and zeroes them.
 */
#include "physics/collision/ContactConnector.h"

namespace VNT {

namespace {

// Process-wide counters of the statistics, read on the simulation thread.
std::int64_t touchingEvaluations = 0;
std::int64_t separatedEvaluations = 0;

}  // namespace

static_assert(sizeof(ContactConnector) == 12 * sizeof(void*), "a contact connector fills twelve words");

ContactConnector::ContactConnector(float stiffness, std::uint8_t bounceClass, float friction)
    : Connector(Connector::Contact), bounceClass(bounceClass), stiffness(stiffness), friction(friction) {}

bool ContactConnector::canThrottle() const {
    return geoPair.bodyA->getCanThrottle() && geoPair.bodyB->getCanThrottle();
}

void ContactConnector::countEvaluations(std::int64_t touching, std::int64_t separated) {
    touchingEvaluations += touching;
    separatedEvaluations += separated;
}

float ContactConnector::readActiveRatio() {
    const std::int64_t total = touchingEvaluations + separatedEvaluations;
    // The division runs in double and is narrowed afterwards: 3 touching and 1 separated give
    // 0.75. Testing the total first avoids 0 / 0.
    const float ratio = total == 0 ? -1.0f : static_cast<float>(double(touchingEvaluations) / double(total));
    touchingEvaluations = 0;
    separatedEvaluations = 0;
    return ratio;
}

void ContactConnector::computeForce(float dt, bool) {
    if (evaluate(dt))
        countEvaluations(1, 0);
    else
        countEvaluations(0, 1);
}

}  // namespace VNT
