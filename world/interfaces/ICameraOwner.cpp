/*
 * Keeps the pick ignore list as weak references and resolves it to primitives on request.
 */
#include "world/interfaces/ICameraOwner.h"

#include "world/parts/PartInstance.h"

namespace VNT {

void ICameraOwner::setPickIgnoreParts(const std::vector<std::shared_ptr<Instance>>& parts) {
    pickIgnoreParts.assign(parts.begin(), parts.end());
}

void ICameraOwner::setPickIgnorePart(const std::shared_ptr<Instance>& part) {
    pickIgnoreParts.clear();
    pickIgnoreParts.push_back(part);
}

// Expired entries and instances that are not a PartInstance are skipped, but stay listed until a
// setter replaces the list.
void ICameraOwner::getPickIgnorePrimitives(std::vector<Primitive*>& primitives) const {
    for (const auto& weak : pickIgnoreParts)
        if (std::shared_ptr<Instance> instance = weak.lock())
            if (auto* part = dynamic_cast<PartInstance*>(instance.get()))
                primitives.push_back(part->getPrimitive());
}

}  // namespace VNT
