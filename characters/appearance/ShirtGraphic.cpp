/*
 * Puts a picture on a character's torso by giving a new texture to a decal that is already there.
 * A change of the Graphic property or a move under a character ends in applyTo.
 */
#include "characters/appearance/ShirtGraphic.h"

#include "characters/humanoid/Humanoid.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/Decal.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sShirtGraphic[] = "ShirtGraphic";

void ShirtGraphic::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<ShirtGraphic>("Graphic", "Appearance", &ShirtGraphic::graphic, PropertyFlags::Standard,
                           &ShirtGraphic::onAppearanceChanged);
}

ShirtGraphic::ShirtGraphic() : DescribedCreatable("Shirt Graphic") {}

void ShirtGraphic::applyTo(Humanoid* humanoid) {
    PartInstance* torso = humanoid->getTorso();
    if (!torso)
        return;
    // No decal is created: a torso without one stays as it is.
    if (Decal* decal = torso->findFirstChildOfType<Decal>())
        decal->setTexture(graphic);
}

}  // namespace VNT
