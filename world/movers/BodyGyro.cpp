/*
 * Steers the part with two separate spring-and-damper laws, tilt and then twist, worked out in the
 * part's own axes. Each rewrites its share of the torque already gathered on the body, so their
 * order and the other forces of the step matter.
 */
#include "world/movers/BodyGyro.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <cmath>

namespace VNT {

const char sBodyGyro[] = "BodyGyro";

void BodyGyro::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<BodyGyro>("P", "Goals", &BodyGyro::p, PropertyFlags::Standard);
    property<BodyGyro>("D", "Goals", &BodyGyro::d, PropertyFlags::Standard);
    property<BodyGyro>("maxTorque", "Goals", &BodyGyro::maxTorque, PropertyFlags::Standard);
    property<BodyGyro>("cframe", "Goals", &BodyGyro::cframe, PropertyFlags::Standard);
}

BodyGyro::BodyGyro() { setName("BodyGyro"); }

void BodyGyro::applyForce(const BodyState& s, float) {
    Body* b = s.body;
    const PV& pv = b->getPV();
    const V3D::Matrix3& r = pv.coordinateFrame.rotation;
    const V3D::Matrix3 rt = r.transpose();
    // Just the diagonal is used; it scales gain and damping to the inertia about each axis.
    const V3D::Matrix3 m = s.root->getMoment();
    const float mxx = m[0][0];
    const float myy = m[1][1];
    const float mzz = m[2][2];
    const V3D::Vector3 w = rt * pv.velocity.angular;

    // Tilt: the part's +y toward the goal's up axis, about the part's x and z.
    if (!(countsAsZero(maxTorque.x) && countsAsZero(maxTorque.z))) {
        const V3D::Vector3 t0 = b->getTorque();
        const V3D::Vector3 t = rt * t0;
        // The goal's up axis seen from the part. When aligned it is (0, 1, 0), so u.x and u.z, and
        // with them the drive, are zero.
        const V3D::Vector3 u = rt * cframe.rotation.getColumn(1);
        const float ax = p * mxx * u.z;
        const float az = -p * mzz * u.x;
        float x = maxTorque.x * mxx > std::fabs(ax - t.x) ? ax : t.x + ax;
        float z = maxTorque.z * mzz > std::fabs(az - t.z) ? az : t.z + az;
        // Damping comes after the limit test and is not limited. With d = 500, mxx = 2 and w.x =
        // 0.5 it takes 500 from x.
        x = x - d * mxx * w.x;
        z = z - d * mzz * w.z;
        // Adding the difference from t0 leaves the body with exactly this torque, its y share
        // untouched.
        addTorque(b, r * V3D::Vector3(x, t.y, z) - t0);
    }
    // Twist: the part's look direction (-z) toward the goal's, about its y.
    if (!countsAsZero(maxTorque.y)) {
        // Read again, because the tilt step may have changed the torque.
        const V3D::Vector3 t0 = b->getTorque();
        const V3D::Vector3 t = rt * t0;
        const V3D::Vector3 f = rt * (-1.0f * cframe.rotation.getColumn(2));
        const float ay = -p * myy * f.x;
        float y = maxTorque.y * myy > std::fabs(ay - t.y) ? ay : t.y + ay;
        y = y - d * myy * w.y;
        addTorque(b, r * V3D::Vector3(t.x, y, t.z) - t0);
    }
}

}  // namespace VNT
