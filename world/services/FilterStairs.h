// The pick filter of the character's probes: rays pass through the parts
// of one root (the character itself) and through parts that do not
// collide, and stop at everything else.
#pragma once

#include "physics/collision/HitTestFilter.h"

namespace VNT {

class Instance;

class FilterStairs : public HitTestFilter {
public:
    explicit FilterStairs(const Instance* root) : root(root) {}
    Result filterResult(const Primitive* p) const override;

private:
    const Instance* root;
};

}  // namespace VNT
