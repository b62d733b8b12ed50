// An attachment point fixed in a body, shared by the connectors that act
// at the same place of the same body.
#pragma once

#include "physics/kernel/KernelIndex.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

class Body;

class Point : public KernelIndex {
public:
    explicit Point(Body* body) : body(body) {}
    virtual ~Point() = default;

    std::int32_t refCount = 1;
    Body* body;
    V3D::Vector3 localPosition;
    V3D::Vector3 worldPosition;
    V3D::Vector3 force;
};

}  // namespace VNT
