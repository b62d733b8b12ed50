/*
 * Tests two balls for overlap by their centre distance and gives the contact's connector both
 * bodies, the first radius and the radii's sum.
 */
#include "physics/collision/BallBallContact.h"

#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "V3D/Math.h"

#include <algorithm>
#include <cmath>

namespace VNT {

bool BallBallContact::overlaps(float margin) {
    const float r = primitive0->getRadius() + primitive1->getRadius();
    const V3D::Vector3 d = primitive1->getCoordinateFrame().translation - primitive0->getCoordinateFrame().translation;
    // Cheap rejection before the square root: no axis distance can exceed the full distance.
    if (!(r > std::max(std::fabs(d.x), std::max(std::fabs(d.y), std::fabs(d.z)))))
        return false;
    // Radii 1 and 2 with margin 0.5 need centres less than 2.5 apart.
    return r - margin > d.length();
}

void BallBallContact::aimConnector(ContactConnector& c) {
    const float r0 = primitive0->getRadius();
    c.geoPair.setBallBall(primitive0->getBody(), primitive1->getBody(), r0, r0 + primitive1->getRadius());
}

}  // namespace VNT
