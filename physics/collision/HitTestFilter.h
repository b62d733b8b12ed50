// Classifies the primitives that a ray cast meets.
#pragma once

namespace VNT {

class Primitive;

class HitTestFilter {
public:
    enum Result { STOP_TEST = 0, IGNORE_TEST = 1, INCLUDE_TEST = 2 };

    virtual ~HitTestFilter() = default;
    virtual Result filterResult(const Primitive* p) const = 0;
};

}  // namespace VNT
