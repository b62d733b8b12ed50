#include "characters/mouse/PartByLocalCharacter.h"

#include "world/interfaces/IPlayers.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

PartByLocalCharacter::PartByLocalCharacter(const Instance* context)
    : character(IPlayers::findLocalCharacter(context)) {}

HitTestFilter::Result PartByLocalCharacter::filterResult(const Primitive* p) const {
    const PartInstance* part = PartInstance::fromPrimitive(const_cast<Primitive*>(p));
    return character && character->isAncestorOf(part) ? IGNORE_TEST : INCLUDE_TEST;
}

}  // namespace VNT
