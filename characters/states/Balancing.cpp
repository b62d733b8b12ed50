#include "characters/states/Balancing.h"

#include "characters/humanoid/Humanoid.h"
#include "physics/kernel/Body.h"

#include <cmath>

namespace VNT {
namespace HUMAN {

void Balancing::applyBalanceTorque() {
    Body* t = humanoid->getTorsoBody();
    Body* b = t ? t->getRoot() : nullptr;
    if (!b)
        return;
    const V3D::Vector3 u = t->getCoordinateFrame().rotation.getColumn(1);
    const V3D::Vector3 e(u.z, 0.0f, -u.x);  // (0, 1, 0) x u
    const V3D::Matrix3 r = b->getCoordinateFrame().rotation;
    const V3D::Matrix3 rt = r.transpose();
    const V3D::Matrix3 inertia = b->getMoment();
    const V3D::Vector3 diagonal = inertia.diagonal();
    const V3D::Vector3 tau = b->getTorque();
    const V3D::Vector3 eb = rt * e;
    const V3D::Vector3 wb = rt * t->getPV().velocity.angular;
    const V3D::Vector3 taub = rt * tau;
    const V3D::Vector3 p = (inertia * eb) * -kP;
    V3D::Vector3 s = taub + p;
    // Tilt axes: the spring alone when the torque already there is small
    // against what the body can take.
    for (int i : {0, 2})
        if (diagonal[i] * 4000.0f > std::fabs(p[i] - taub[i]))
            s[i] = p[i];
    for (int i = 0; i < 3; ++i)
        s[i] = s[i] - kD * diagonal[i] * wb[i];
    b->accumulateTorque(r * s - tau);
}

}  // namespace HUMAN
}  // namespace VNT
