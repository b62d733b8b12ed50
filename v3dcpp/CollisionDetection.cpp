#include "V3D/CollisionDetection.h"

#include "V3D/LineSegment.h"

#include <cmath>
#include <limits>

namespace V3D {

namespace {

const float infinity = std::numeric_limits<float>::infinity();

void setNormal(Vector3& normal, const Vector3& value) {
    if (&normal != &CollisionDetection::ignoreNormal())
        normal = value;
}

// Ray against a sphere at the capsule's first point: the axis of a
// zero-length capsule has no direction to build the capsule frame on.
int raySphereParameters(const Vector3& direction, const Vector3& origin, const Vector3& center, float radius,
                        float (&t)[2]) {
    const Vector3 P = origin - center;
    const float a = direction.dot(direction);
    if (a == 0.0f)
        return 0;
    const float b = direction.dot(P);
    const float c = P.dot(P) - radius * radius;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return 0;
    if (disc == 0.0f) {
        t[0] = -b / a;
        return 1;
    }
    const float root = std::sqrt(disc);
    t[0] = (-b - root) / a;
    t[1] = (-b + root) / a;
    return 2;
}

}  // namespace

Vector3& CollisionDetection::ignoreNormal() {
    static Vector3 placeholder;
    return placeholder;
}

float CollisionDetection::movingPointFixedSphere(const Vector3& point, const Vector3& velocity, const Sphere& sphere,
                                                 Vector3& location, Vector3& normal) {
    const float speed = velocity.length();
    if (!(speed > 0.0f)) {
        // A point that does not move neither enters nor leaves the sphere.
        location = Vector3::inf();
        return infinity;
    }
    const Vector3 u = velocity / speed;

    const Vector3 L = sphere.center - point;
    const float tc = L.dot(u);
    const float r2 = sphere.radius * sphere.radius;
    const float d2 = L.squaredLength();
    const bool outside = r2 < d2;
    if ((tc < 0.0f && outside) || r2 < d2 - tc * tc) {
        location = Vector3::inf();
        return infinity;
    }

    const float h = std::sqrt(r2 - (d2 - tc * tc));
    // From outside the first crossing is the entry; from inside, the exit.
    const float time = outside ? (tc - h) / speed : (tc + h) / speed;
    location = point + velocity * time;
    const Vector3 out = location - sphere.center;
    setNormal(normal, out / out.length());
    return time;
}

bool CollisionDetection::movingPointFixedBox(const Vector3& point, const Vector3& velocity, const AABox& box,
                                             Vector3& location, bool& inside, Vector3& normal) {
    const Vector3& low = box.low();
    const Vector3& high = box.high();
    float T[3] = {-1.0f, -1.0f, -1.0f};
    inside = true;

    for (int i = 0; i < 3; ++i) {
        if (low[i] > point[i]) {
            location[i] = low[i];
            inside = false;
            if (velocity[i] != 0.0f)
                T[i] = (low[i] - point[i]) / velocity[i];
        } else if (high[i] < point[i]) {
            location[i] = high[i];
            inside = false;
            if (velocity[i] != 0.0f)
                T[i] = (high[i] - point[i]) / velocity[i];
        }
    }
    if (inside)
        return false;

    // The last face plane the point crosses is the one through which it
    // enters, if it enters at all.
    int k = 0;
    if (T[1] > T[0])
        k = 1;
    if (T[2] > T[k])
        k = 2;
    if (std::signbit(T[k]))
        return false;

    for (int j = 0; j < 3; ++j) {
        if (j == k)
            continue;
        location[j] = point[j] + T[k] * velocity[j];
        if (location[j] < low[j] || location[j] > high[j])
            return false;
    }

    Vector3 n(0.0f, 0.0f, 0.0f);
    n[k] = velocity[k] > 0.0f ? -1.0f : 1.0f;
    setNormal(normal, n);
    return true;
}

int CollisionDetection::rayCapsuleParameters(const Vector3& direction, const Vector3& origin, const Capsule& capsule,
                                             float (&t)[2]) {
    const Vector3& p1 = capsule.point1();
    const Vector3& p2 = capsule.point2();
    const float r = capsule.radius();

    // Capsule frame: U, V across the axis, W along it from p1; A the length.
    Vector3 W = p2 - p1;
    const float A = W.unitize(0.000001f);
    if (A == 0.0f)
        return raySphereParameters(direction, origin, p1, r, t);
    Vector3 U;
    Vector3 V;
    W.tangentBasis(true, U, V);

    Vector3 D(direction.dot(U), direction.dot(V), direction.dot(W));
    const float len = D.unitize(0.000001f);
    if (len == 0.0f)
        return 0;  // No direction: the ray is a point.
    // Parameters are found along the unit direction D and scaled back to
    // the caller's direction.
    const float k = 1.0f / len;
    const Vector3 rel = origin - p1;
    const Vector3 P(rel.dot(U), rel.dot(V), rel.dot(W));

    if (std::fabs(D.z) >= 0.9999990000000025) {
        // Along the axis: through both caps at the ray's distance from it.
        const float q = r * r - P.x * P.x - P.y * P.y;
        const float E = std::sqrt(q);
        const float sigma = direction.dot(p2 - p1);
        if (sigma < 0.0f && q >= 0.0f) {
            t[0] = k * (E + P.z);
            t[1] = -k * (E + A - P.z);
            return 2;
        }
        if (sigma > 0.0f && q >= 0.0f) {
            t[0] = -k * (E + P.z);
            t[1] = k * (E + A - P.z);
            return 2;
        }
        return 0;
    }

    int count = 0;

    // Cylinder between the caps.
    const float F = D.x * P.x + D.y * P.y;
    const float C = D.x * D.x + D.y * D.y;
    const float G = P.x * P.x + P.y * P.y - r * r;
    const float H = F * F - C * G;
    if (H < 0.0f)
        return 0;  // The infinite cylinder is missed, so are the caps inside it.
    if (H > 0.0f) {
        const float root = std::sqrt(H);
        const float roots[2] = {(-F - root) / C, (-F + root) / C};
        for (float s : roots) {
            const float z = P.z + D.z * s;
            if (0.0f <= z && z <= A) {
                t[count++] = k * s;
                if (count == 2)
                    return 2;
            }
        }
    } else {
        const float s = -F / C;
        const float z = P.z + D.z * s;
        if (0.0f <= z && z <= A) {
            t[count++] = k * s;
            return count;
        }
    }

    // Cap at p1: the sphere there, on the side below the cylinder.
    const float F1 = D.dot(P);
    const float G1 = P.dot(P) - r * r;
    const float J = F1 * F1 - G1;
    if (J >= 0.0f) {
        const float root = std::sqrt(J);
        const float roots[2] = {-F1 - root, -F1 + root};
        const int n = J > 0.0f ? 2 : 1;
        for (int i = 0; i < n; ++i) {
            const float s = n == 2 ? roots[i] : -F1;
            if (P.z + D.z * s <= 0.0f) {
                t[count++] = k * s;
                if (count == 2)
                    return 2;
            }
        }
    }

    // Cap at p2: the sphere there, on the side beyond the cylinder.
    const float F2 = F1 - D.z * A;
    const float L = F2 * F2 - (A * (A - 2.0f * P.z) + G1);
    if (L < 0.0f)
        return count;
    const float root = std::sqrt(L);
    const float roots[2] = {-F2 - root, -F2 + root};
    const int n = L > 0.0f ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const float s = n == 2 ? roots[i] : -F2;
        if (P.z + D.z * s >= A) {
            t[count++] = k * s;
            if (count == 2)
                return 2;
        }
    }
    return count;
}

bool CollisionDetection::rayCapsuleHits(const Capsule& capsule, const Ray& ray, int& count, Vector3 (&points)[2]) {
    float t[2];
    const int n = rayCapsuleParameters(ray.direction, ray.origin, capsule, t);
    count = 0;
    for (int i = 0; i < n; ++i)
        if (t[i] >= 0.0f)
            points[count++] = ray.origin + ray.direction * t[i];
    return count > 0;
}

float CollisionDetection::movingPointFixedCapsule(const Vector3& point, const Vector3& velocity, const Capsule& capsule,
                                                  Vector3& location, Vector3& normal) {
    const float speed = velocity.length();
    const float scale = speed != 0.0f ? speed : 1.0f;
    const Ray ray = Ray::fromOriginAndDirection(point, velocity / scale);

    int count = 0;
    Vector3 hits[2];
    rayCapsuleHits(capsule, ray, count, hits);
    if (count != 2) {
        location = Vector3::inf();
        return infinity;
    }

    const float d0 = (hits[0] - point).length();
    const float d1 = (hits[1] - point).length();
    const bool second = d1 < d0;
    location = second ? hits[1] : hits[0];
    const float time = (second ? d1 : d0) / scale;

    if (&normal != &ignoreNormal()) {
        const Vector3 axis = capsule.point2() - capsule.point1();
        // A zero-length axis is a single point, which LineSegment cannot
        // answer for.
        const Vector3 nearest =
            axis.squaredLength() == 0.0f
                ? capsule.point1()
                : LineSegment::fromTwoPoints(capsule.point1(), capsule.point2()).closestPoint(point);
        const Vector3 out = point - nearest;
        normal = out / out.length();
    }
    return time;
}

}  // namespace V3D
