/*
 * Holds two template ids and tells the torso, arms and legs when their outfit has to be rebuilt.
 * The ids are not passed along: the parts only get a notice, from applyTo after a property change
 * and from applyTo or onMovedTo after a move. The setters need the descriptors that registerClass
 * stores, so it must have run before them.
 */
#include "characters/appearance/Clothing.h"

#include "characters/humanoid/Humanoid.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sClothing[] = "Clothing";

namespace {

const Reflection::TypedPropertyDescriptor<TextureId>* propOutfit1 = nullptr;
const Reflection::TypedPropertyDescriptor<TextureId>* propOutfit2 = nullptr;

void fireOutfitChanged(PartInstance* part) {
    if (part)
        part->fireOutfitChanged();
}

}  // namespace

void Clothing::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propOutfit1 = &property<Clothing>("Outfit1", "Appearance", &Clothing::outfit1, 0, &Clothing::onAppearanceChanged);
    propOutfit2 = &property<Clothing>("Outfit2", "Appearance", &Clothing::outfit2, 0, &Clothing::onAppearanceChanged);
}

Clothing::Clothing() : DescribedCreatable("Clothing") {}

Clothing::Clothing(const char* name) : DescribedCreatable(name) {}

// Setting through the descriptor is what runs onAppearanceChanged; a plain write to the field
// would give the limbs no notice.
void Clothing::setOutfit1(const TextureId& value) { propOutfit1->setValue(this, value); }

void Clothing::setOutfit2(const TextureId& value) { propOutfit2->setValue(this, value); }

void Clothing::applyTo(Humanoid* humanoid) {
    // The head wears no clothing.
    fireOutfitChanged(humanoid->getLeftLeg());
    fireOutfitChanged(humanoid->getRightLeg());
    fireOutfitChanged(humanoid->getTorso());
    fireOutfitChanged(humanoid->getLeftArm());
    fireOutfitChanged(humanoid->getRightArm());
}

void Clothing::onMovedTo(Instance* newParent) {
    // Every machine draws clothing, so the limbs hear of it on clients too.
    if (!newParent)
        return;
    // Finds the limbs by name, without asking for a humanoid. A missing child, or one that is not
    // a part, becomes null here and is ignored by fireOutfitChanged.
    for (const char* name : {"Left Leg", "Right Leg", "Torso", "Left Arm", "Right Arm"})
        fireOutfitChanged(dynamic_cast<PartInstance*>(newParent->findFirstChildByName(name)));
}

}  // namespace VNT
