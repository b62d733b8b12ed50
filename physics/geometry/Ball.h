// A sphere whose diameter is the x component of the geometry's size.
#pragma once

#include "physics/geometry/Geometry.h"

namespace VNT {

class Ball : public Geometry {
public:
    // Only size.x counts, and the radius stays 0 until this has run.
    void onSizeChanged() override { radius = size.x / 2.0f; }
    std::int32_t getGeometryType() const override { return BALL; }
    float getRadius() const override { return radius; }
    // A sphere reaches equally far in every orientation, so the rotation is not used.
    V3D::Vector3 getWorldHalfExtents(const V3D::Matrix3& rotation) const override {
        return V3D::Vector3(radius, radius, radius);
    }
    V3D::Matrix3 getMoment(float mass) const override;
    // The factor is 4/3 pi: radius 2 gives about 33.51.
    float getVolume() const override { return 4.1887903f * radius * radius * radius; }
    bool hitTest(const V3D::Ray& ray, V3D::Vector3& point, bool& inside) const override;

private:
    float radius = 0.0f;
};

}  // namespace VNT
