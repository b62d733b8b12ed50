// Where a moving point meets a fixed sphere, box or capsule. Misses give
// Vector3::inf() locations and an infinite time; nothing throws.
#pragma once

#include "V3D/AABox.h"
#include "V3D/Capsule.h"
#include "V3D/Ray.h"
#include "V3D/Sphere.h"
#include "V3D/Vector3.h"

namespace V3D {

class CollisionDetection {
public:
    // Pass as the normal argument when the normal is not wanted; it is then
    // never written.
    static Vector3& ignoreNormal();

    // The time at which point + velocity * time first meets the sphere's
    // surface (its exit when the point starts inside), or +inf with location
    // Vector3::inf() when it never does. A zero velocity never meets it.
    static float movingPointFixedSphere(const Vector3& point, const Vector3& velocity, const Sphere& sphere,
                                        Vector3& location, Vector3& normal);

    // True when the point, starting outside the box, enters it moving along
    // velocity; location is the entry point and normal the outward normal
    // of the face entered. A point inside sets inside and answers false
    // without writing location or normal.
    static bool movingPointFixedBox(const Vector3& point, const Vector3& velocity, const AABox& box, Vector3& location,
                                    bool& inside, Vector3& normal);

    // The parameters t (in units of direction) at which origin + t *
    // direction meets the capsule's surface, in the order cylinder, cap at
    // point1, cap at point2; answers how many (0, 1 or 2).
    static int rayCapsuleParameters(const Vector3& direction, const Vector3& origin, const Capsule& capsule,
                                    float (&t)[2]);

    // The points of the ray (parameter >= 0) on the capsule's surface.
    static bool rayCapsuleHits(const Capsule& capsule, const Ray& ray, int& count, Vector3 (&points)[2]);

    // The time at which the moving point meets the capsule, or +inf with
    // location Vector3::inf() unless the line of motion crosses the surface
    // twice ahead of the point.
    static float movingPointFixedCapsule(const Vector3& point, const Vector3& velocity, const Capsule& capsule,
                                         Vector3& location, Vector3& normal);
};

}  // namespace V3D
