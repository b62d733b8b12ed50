// Transform between a child body and its parent, owned by the joint that
// made it. A revolute link turns about the joint frames' z axis.
#pragma once

#include "V3D/CoordinateFrame.h"

#include <cstdint>

namespace VNT {

class Body;

class Link {
public:
    Link();
    virtual ~Link() = default;

    virtual void computeChildInParent(V3D::CoordinateFrame& out) const;

    const V3D::CoordinateFrame& getChildInParent();
    void setJointFrames(const V3D::CoordinateFrame& parentJointFrame, const V3D::CoordinateFrame& childJointFrame);
    void notifyChanged();

    Body* body = nullptr;
    V3D::CoordinateFrame parentJointFrame;
    V3D::CoordinateFrame childJointFrame;
    V3D::CoordinateFrame childJointFrameInverse;
    V3D::CoordinateFrame childInParent;
    std::int32_t cacheStamp;
};

class RevoluteLink : public Link {
public:
    void computeChildInParent(V3D::CoordinateFrame& out) const override;

    float angle = 0.0f;
};

}  // namespace VNT
