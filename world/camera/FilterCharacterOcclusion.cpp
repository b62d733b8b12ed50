/*
 * Decides which primitives an occlusion ray stops at, judging each by the part it belongs to; a
 * primitive without a part counts as a hit.
 */
#include "world/camera/FilterCharacterOcclusion.h"

#include "world/parts/PartInstance.h"

namespace VNT {

HitTestFilter::Result FilterCharacterOcclusion::filterResult(const Primitive* p) const {
    const PartInstance* part = PartInstance::fromPrimitive(const_cast<Primitive*>(p));
    if (part && !part->getCanCollide())
        return IGNORE_TEST;
    if (part && part->getTransparency() > 0.95f)
        return IGNORE_TEST;
    return INCLUDE_TEST;
}

}  // namespace VNT
