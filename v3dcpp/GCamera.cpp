/*
 * Maps between world space and viewport pixels for a perspective camera that looks along its own
 * negative z axis, and builds its view frustum. Points and rays go through the camera frame, and
 * imagePlaneScale turns the vertical field of view into a distance in viewport heights. project
 * and worldRay use the same scale and pixel centre, so one undoes the other.
 */
#include "V3D/GCamera.h"

#include "V3D/Scalar.h"

#include <climits>
#include <cmath>
#include <limits>

namespace V3D {

namespace {

// The integer part of a viewport extent. Extents beyond the int range (or
// NaN) have no pixel count; they are clamped (NaN counts as 0) instead of
// converting out of range.
int wholePixels(float extent) {
    // NaN is the only value that differs from itself.
    if (!(extent == extent))
        return 0;
    // As a float this constant is 2147483648, one past INT_MAX, so every float below it converts
    // in range.
    if (extent >= 2147483647.0f)
        return INT_MAX;
    if (extent <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(extent);
}

}  // namespace

// The tangent's argument is half the default angle of about 55 degrees, giving a scale of about
// 0.96, just as setFieldOfView would compute it.
GCamera::GCamera()
    : fieldOfView(0.95993108f),
      imagePlaneScale(static_cast<float>(1.0 / (2.0 * std::tan(0.4799655442984417)))),
      nearPlaneZ(0.1f),
      farPlaneZ(std::numeric_limits<float>::infinity()) {}

GCamera::~GCamera() {}

// The angle is vertical and in radians. Both fields must change together, since projection uses
// the scale and the frustum uses both.
void GCamera::setFieldOfView(float angle) {
    fieldOfView = angle;
    imagePlaneScale = 1.0f / (2.0f * std::tan(angle / 2.0f));
}

// The z of the result is the scale in pixels per world unit at that depth, not the depth. With
// height 600, scale 0.96 and depth 10 it is 57.6.
Vector3 GCamera::project(const Vector3& point, const Rect2D& viewport) const {
    const Vector3 d = point - frame.translation;
    const float xc = d.dot(frame.rotation.getColumn(0));
    const float yc = d.dot(frame.rotation.getColumn(1));
    const float depth = -d.dot(frame.rotation.getColumn(2));
    // Written as a negation so that a NaN depth is rejected along with points beside or behind the
    // camera.
    if (!(depth > 0.0f))
        return Vector3::inf();

    const float height = viewport.y1 - viewport.y0;
    const int W = wholePixels(viewport.x1 - viewport.x0);
    const int H = wholePixels(height);
    const float s = height * imagePlaneScale / depth;
    return Vector3(float(W) * 0.5f + s * xc, float(H) * 0.5f - s * yc, s);
}

Ray GCamera::worldRay(float x, float y, const Rect2D& viewport) const {
    const float height = viewport.y1 - viewport.y0;
    const int W = wholePixels(viewport.x1 - viewport.x0);
    const int H = wholePixels(height);
    // This is project solved for a depth of height * imagePlaneScale, where one unit equals one
    // pixel; y is negated because pixel rows grow downwards.
    const Vector3 direction(x - float(W) * 0.5f, -(y - float(H) * 0.5f), -height * imagePlaneScale);
    Ray r = frame.toWorldSpace(Ray::fromOriginAndDirection(Vector3::zero(), direction));
    r.direction = r.direction / r.direction.length();
    return r;
}

void GCamera::getFrustum(const Rect2D& viewport, Frustum& out) const {
    const float n = nearPlaneZ;
    const float f = farPlaneZ;
    const float w = viewport.x1 - viewport.x0;
    const float h = viewport.y1 - viewport.y0;
    const bool finiteFar = f < std::numeric_limits<float>::infinity();

    const float halfH = n / (2.0f * imagePlaneScale);
    const float halfW = halfH * w / h;
    // As homogeneous weight, n / f moves a near corner out to the far plane: with n = 0.1 and f =
    // 100, -0.1 / 0.001 = -100. An infinite far plane gives weight 0, a point at infinity.
    const float farWeight = finiteFar ? n / f : 0.0f;
    // The side planes use the vertical angle scaled by the aspect ratio,
    // not the exact horizontal angle through the near corners.
    const float alpha = fieldOfView * (halfW / halfH);
    const float phi = fieldOfView;

    // Emptied first, so that a Frustum passed in again does not gather old corners and faces.
    out.vertexPos.resize(0, false);
    out.faceArray.resize(0, false);

    out.vertexPos.append(Vector4(halfW, halfH, -n, 1.0f), Vector4(-halfW, halfH, -n, 1.0f),
                         Vector4(-halfW, -halfH, -n, 1.0f), Vector4(halfW, -halfH, -n, 1.0f));
    out.vertexPos.append(Vector4(halfW, halfH, -n, farWeight), Vector4(-halfW, halfH, -n, farWeight),
                         Vector4(-halfW, -halfH, -n, farWeight), Vector4(halfW, -halfH, -n, farWeight));

    // Indices 0 to 3 are the near corners and 4 to 7 the matching far ones. The plane normals
    // point into the frustum.
    const auto addFace = [&out](int a, int b, int c, int d, const Plane& plane) {
        Frustum::Face face;
        face.vertexIndex[0] = a;
        face.vertexIndex[1] = b;
        face.vertexIndex[2] = c;
        face.vertexIndex[3] = d;
        face.plane = plane;
        out.faceArray.append(face);
    };
    const Vector3 origin = Vector3::zero();
    addFace(3, 2, 1, 0, Plane(Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, -n)));
    addFace(0, 4, 7, 3, Plane(Vector3(-std::cos(alpha / 2.0f), 0.0f, -std::sin(alpha / 2.0f)), origin));
    addFace(5, 1, 2, 6, Plane(Vector3(std::cos(alpha / 2.0f), 0.0f, -std::sin(alpha / 2.0f)), origin));
    addFace(1, 5, 4, 0, Plane(Vector3(0.0f, -std::cos(phi / 2.0f), -std::sin(phi / 2.0f)), origin));
    addFace(2, 3, 7, 6, Plane(Vector3(0.0f, std::cos(phi / 2.0f), -std::sin(phi / 2.0f)), origin));
    // The far face comes last and exists only for a finite far plane, so there are five or six
    // faces.
    if (finiteFar)
        addFace(4, 5, 6, 7, Plane(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -f)));

    for (int i = 0; i < out.vertexPos.size(); ++i)
        out.vertexPos[i] = frame.toWorldSpace(out.vertexPos[i]);

    for (int i = 0; i < out.faceArray.size(); ++i) {
        Plane& plane = out.faceArray[i].plane;
        Vector3 N;
        float D;
        plane.getEquation(N, D);
        const Vector3 worldN = frame.rotation * N;
        if (isFinite(D)) {
            // Rotation keeps the plane's distance from the origin, and translation adds its
            // component along the normal. The normals have unit length, so worldN * delta lies on
            // the moved plane.
            const float delta = -D + worldN.dot(frame.translation);
            plane = Plane(worldN, worldN * delta);
        } else {
            // An infinite D must not go through worldN * delta, where a zero component times
            // infinity would give NaN.
            plane = Plane::fromEquation(worldN.x, worldN.y, worldN.z, D);
        }
    }
}

GCamera::Frustum GCamera::frustum(const Rect2D& viewport) const {
    Frustum f;
    getFrustum(viewport, f);
    return f;
}

}  // namespace V3D
