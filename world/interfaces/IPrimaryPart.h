// The part that stands for an object in the world: a part itself, a model
// its primary part.
#pragma once

namespace VNT {

class PartInstance;

class IPrimaryPart {
public:
    virtual ~IPrimaryPart() = default;
    virtual PartInstance* getPrimaryPart() = 0;
};

}  // namespace VNT
