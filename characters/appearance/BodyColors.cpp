/*
 * Paints a character's head, torso and limbs, each in its own brick colour. The six properties
 * share the change hook inherited from CharacterAppearance, which leads to applyTo; being put
 * under a character leads there as well. applyTo goes through all six colours each time, so a
 * change of one property repaints the whole body.
 */
#include "characters/appearance/BodyColors.h"

#include "characters/appearance/Skin.h"
#include "characters/humanoid/Humanoid.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sBodyColors[] = "BodyColors";

void BodyColors::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    const auto changed = &BodyColors::onAppearanceChanged;
    property<BodyColors>("HeadColor", "Appearance", &BodyColors::headColor, PropertyFlags::Standard, changed);
    property<BodyColors>("LeftArmColor", "Appearance", &BodyColors::leftArmColor, PropertyFlags::Standard, changed);
    property<BodyColors>("RightArmColor", "Appearance", &BodyColors::rightArmColor, PropertyFlags::Standard, changed);
    property<BodyColors>("TorsoColor", "Appearance", &BodyColors::torsoColor, PropertyFlags::Standard, changed);
    property<BodyColors>("LeftLegColor", "Appearance", &BodyColors::leftLegColor, PropertyFlags::Standard, changed);
    property<BodyColors>("RightLegColor", "Appearance", &BodyColors::rightLegColor, PropertyFlags::Standard, changed);
}

BodyColors::BodyColors()
    : DescribedCreatable("Body Colors"),
      headColor(226),
      leftArmColor(226),
      rightArmColor(226),
      torsoColor(28),
      leftLegColor(23),
      rightLegColor(23) {}

// One Skin among the parent model's modifiers, wherever it stands in the list, ends the method
// before any part is touched. With a parent that is not a model the check is passed over.
void BodyColors::applyTo(Humanoid* humanoid) {
    // A skin on the same model takes precedence.
    if (auto* model = dynamic_cast<ModelInstance*>(getParent()))
        for (Instance* modifier : model->getModelModifiers())
            if (dynamic_cast<Skin*>(modifier))
                return;
    // Each getter's answer is tested for null below, so a character that lacks a limb still gets
    // its other parts painted.
    struct {
        PartInstance* part;
        BrickColor color;
    } parts[] = {{humanoid->getHead(), headColor},         {humanoid->getLeftLeg(), leftLegColor},
                 {humanoid->getRightLeg(), rightLegColor}, {humanoid->getTorso(), torsoColor},
                 {humanoid->getLeftArm(), leftArmColor},   {humanoid->getRightArm(), rightArmColor}};
    for (const auto& p : parts)
        if (p.part)
            p.part->setBrickColor(p.color);
}

}  // namespace VNT
