/*
 * Decides for one primitive at a time whether a ray stops there: a primitive without a part is
 * passed through, and a null root switches off the descendant test.
 */
#include "world/services/FilterStairs.h"

#include "world/parts/PartInstance.h"

namespace VNT {

HitTestFilter::Result FilterStairs::filterResult(const Primitive* p) const {
    const PartInstance* part = PartInstance::fromPrimitive(const_cast<Primitive*>(p));
    if (!part)
        return IGNORE_TEST;
    if (!part->getCanCollide())
        return IGNORE_TEST;
    if (root && part->isDescendantOf(root))
        return IGNORE_TEST;
    return INCLUDE_TEST;
}

}  // namespace VNT
