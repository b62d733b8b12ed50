// The shape of a primitive in its own body frame; the base class is the
// shared empty shape.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <memory>

namespace VNT {

// Kernel timing.
const int kUiStepsPerSecond = 30;
const int kKernelSubsteps = 19;
const int kWorldStepsPerSecond = 240;
const float kUiStepDt = 1.0f / 30.0f;
const float kWorldStepDt = 1.0f / 240.0f;
const float kKernelSubstepDt = 1.0f / 4560.0f;

class Geometry {
public:
    enum GeometryType { BALL = 1, BLOCK = 2, NONE = 3 };

    Geometry() = default;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    virtual void onSizeChanged() {}
    virtual ~Geometry() = default;
    virtual std::int32_t getGeometryType() const { return NONE; }
    void setSize(const V3D::Vector3& s) {
        size = s;
        onSizeChanged();
    }
    virtual float getRadius() const { return 0.0f; }
    virtual V3D::Vector3 getWorldHalfExtents(const V3D::Matrix3& rotation) const { return V3D::Vector3(); }
    virtual V3D::Matrix3 getMoment(float mass) const { return V3D::Matrix3::zero(); }
    virtual float getVolume() const { return 0.0f; }
    // Ray in body space; on a hit the location in body space.
    virtual bool hitTest(const V3D::Ray& ray, V3D::Vector3& point, bool& inside) const { return false; }

    const V3D::Vector3& getSize() const { return size; }

    // The process-wide empty shape, never deleted.
    static Geometry* emptyGeometry();
    // Deletes what create made, except the shared empty shape.
    struct Deleter {
        void operator()(Geometry* g) const {
            if (g != emptyGeometry())
                delete g;
        }
    };
    using Owned = std::unique_ptr<Geometry, Deleter>;
    // A new geometry of the type (1 ball, 2 block), or the empty shape.
    static Owned create(std::int32_t geometryType);

protected:
    V3D::Vector3 size;
};

}  // namespace VNT
