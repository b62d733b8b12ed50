// A point-to-point spring that breaks only when it pulls its points apart
// along the outward normal of a face of the first point's body; compression
// and shear along the face never break it.
#pragma once

#include "physics/joints/PointToPointBreakConnector.h"

namespace VNT {

class NormalBreakConnector : public PointToPointBreakConnector {
public:
    NormalBreakConnector(Point* pointA, Point* pointB, float stiffness, float breakForce, std::int32_t normalId);

    std::int32_t normalId;

protected:
    bool breaksUnder(const V3D::Vector3& force) const override;
};

}  // namespace VNT
