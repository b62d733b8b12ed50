// A box of the geometry's size centred on the body origin.
#pragma once

#include "physics/geometry/Geometry.h"

namespace VNT {

class Block : public Geometry {
public:
    // A new block of size zero already has its (zero) vertex table.
    Block() { Block::onSizeChanged(); }
    void onSizeChanged() override;
    std::int32_t getGeometryType() const override { return BLOCK; }
    float getRadius() const override { return radius; }
    V3D::Vector3 getWorldHalfExtents(const V3D::Matrix3& rotation) const override;
    V3D::Matrix3 getMoment(float mass) const override;
    float getVolume() const override { return size.x * size.y * size.z; }
    bool hitTest(const V3D::Ray& ray, V3D::Vector3& point, bool& inside) const override;

    // The eight corners, shared by all blocks of the same size: corner i is
    // on the positive side of x, y, z when bit 4, 2, 1 of i is clear.
    const V3D::Vector3* getVertices() const { return vertices; }

    struct ClosestFeature {
        enum Kind { CORNER = 1, EDGE = 2, FACE = 3 };
        int kind;
        int index;
        int corner;
    };
    // Clamps p (body space) to the box; sign per axis −1, 0, +1 for the clamped
    // coordinates; answers the number of clamped axes.
    int clampToBox(V3D::Vector3& p, int sign[3]) const;
    // The corner, edge or face of the box nearest to p (body space).
    ClosestFeature getClosestFeature(const V3D::Vector3& p) const;

private:
    const V3D::Vector3* vertices = nullptr;
    float radius = 0.0f;
};

}  // namespace VNT
