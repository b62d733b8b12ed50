// The common base of the world's visual effects; the rendering back ends draw
// the effect itself.
#pragma once

namespace VNT {

class Effect {
public:
    virtual ~Effect() = default;
};

}  // namespace VNT
