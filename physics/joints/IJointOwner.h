// The side of a joint instance that a kernel joint knows: the joints service
// finds the owning instance through it when the world destroys the joint.
#pragma once

namespace VNT {

class IJointOwner {
public:
    virtual ~IJointOwner() = default;
};

}  // namespace VNT
