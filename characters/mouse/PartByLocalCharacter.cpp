/*
 * Decides for a pick whether a primitive is tested, ignored or ends the pick, depending on whether
 * its part belongs to the local character. The character and head are looked up once, in the
 * constructor, and held by shared pointers for the filter's life. Both filters ask characterRule
 * first and use their own answer when it returns false.
 */
#include "characters/mouse/PartByLocalCharacter.h"

#include "characters/humanoid/Humanoid.h"
#include "world/interfaces/IPlayers.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

PartByLocalCharacter::PartByLocalCharacter(const Instance* context, OwnParts ownParts) : ownParts(ownParts) {
    ModelInstance* model = IPlayers::findLocalCharacter(context);
    character = shared_from(model);
    if (model)
        if (PartInstance* found = Humanoid::findHead(model))
            head = std::static_pointer_cast<PartInstance>(shared_from(found));
}

bool PartByLocalCharacter::headIsFaded() const {
    // With Transparency 0, a fade factor of 0.95 gives 0.05, not faded; 0.8 gives 0.2, faded.
    return head && 1.0f - (1.0f - head->getTransparency()) * head->getFadeFactor() > 0.1f;
}

bool PartByLocalCharacter::characterRule(const PartInstance* part, Result& result) const {
    if (!character || !part || !character->isAncestorOf(part))
        return false;
    // Comes before the head check, so a headless character is still passed through.
    if (ownParts == PASS_THROUGH) {
        result = IGNORE_TEST;
        return true;
    }
    if (!head)
        return false;
    result = headIsFaded() ? IGNORE_TEST : STOP_TEST;
    return true;
}

HitTestFilter::Result PartByLocalCharacter::filterResult(const Primitive* p) const {
    Result result = INCLUDE_TEST;
    characterRule(PartInstance::fromPrimitive(const_cast<Primitive*>(p)), result);
    return result;
}

HitTestFilter::Result UnlockedPartByLocalCharacter::filterResult(const Primitive* p) const {
    const PartInstance* part = PartInstance::fromPrimitive(const_cast<Primitive*>(p));
    Result result = INCLUDE_TEST;
    if (characterRule(part, result))
        return result;
    // A primitive without a part is accepted.
    return part && part->getLocked() ? STOP_TEST : INCLUDE_TEST;
}

}  // namespace VNT
