/*
 * Gives the head, torso and limbs of a character one common brick colour, by way of the change and
 * move handling in CharacterAppearance. BodyColors looks for this type among the model's modifiers
 * and holds back when it finds one.
 */
#include "characters/appearance/Skin.h"

#include "characters/humanoid/Humanoid.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sSkin[] = "Skin";

void Skin::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<Skin>("SkinColor", "Appearance", &Skin::skinColor, PropertyFlags::Standard, &Skin::onAppearanceChanged);
}

Skin::Skin() : DescribedCreatable("Skin"), skinColor(226) {}

void Skin::applyTo(Humanoid* humanoid) {
    PartInstance* parts[] = {humanoid->getHead(),  humanoid->getLeftLeg(), humanoid->getRightLeg(),
                             humanoid->getTorso(), humanoid->getLeftArm(), humanoid->getRightArm()};
    for (PartInstance* part : parts)
        if (part)
            part->setBrickColor(skinColor);
}

}  // namespace VNT
