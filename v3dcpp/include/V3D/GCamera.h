// Pinhole camera: a placement looking along its frame's -z, a vertical field
// of view and near and far distances. Viewports are Rect2D in pixels with y
// growing downwards.
#pragma once

#include "V3D/Array.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Plane.h"
#include "V3D/Ray.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

#include <cstdint>

namespace V3D {

class GCamera {
public:
    // The view volume as homogeneous corners (w == 0: a point at infinity in
    // direction x, y, z) and faces whose planes face inwards.
    class Frustum {
    public:
        class Face {
        public:
            // Indices into vertexPos.
            std::int32_t vertexIndex[4] = {0, 0, 0, 0};
            Plane plane;
        };

        Array<Vector4> vertexPos;
        Array<Face> faceArray;
    };

    // 55 degrees vertical field of view, near 0.1, far +inf, identity frame.
    GCamera();
    virtual ~GCamera();

    float getFieldOfView() const { return fieldOfView; }
    // Also sets the image plane scale, which always follows the field of view.
    void setFieldOfView(float angle);
    // 1 / (2 tan(fieldOfView / 2)): the image plane distance for an image
    // one unit high.
    float getImagePlaneScale() const { return imagePlaneScale; }

    float getNearPlaneZ() const { return nearPlaneZ; }
    void setNearPlaneZ(float z) { nearPlaneZ = z; }
    // May be +inf.
    float getFarPlaneZ() const { return farPlaneZ; }
    void setFarPlaneZ(float z) { farPlaneZ = z; }

    const CoordinateFrame& getCoordinateFrame() const { return frame; }
    void setCoordinateFrame(const CoordinateFrame& f) { frame = f; }

    // (x, y, scale): the pixel position of a world point relative to the
    // viewport's top-left corner and the pixels per world unit at its depth.
    // A point on or behind the camera plane gives Vector3::inf().
    Vector3 project(const Vector3& point, const Rect2D& viewport) const;

    // The ray from the camera through a pixel position, with a unit direction.
    Ray worldRay(float x, float y, const Rect2D& viewport) const;

    // Fills out with eight corners and five faces (six with a finite far
    // plane) in world space. Whatever out held before is discarded.
    void getFrustum(const Rect2D& viewport, Frustum& out) const;
    Frustum frustum(const Rect2D& viewport) const;

private:
    float fieldOfView;
    float imagePlaneScale;
    float nearPlaneZ;
    float farPlaneZ;
    CoordinateFrame frame;
};

}  // namespace V3D
