/*
 * Holds a face image's texture and two lighting values behind setters that announce real changes.
 * registerClass must run first, because it fills the descriptor pointers that the setters pass on
 * when they announce.
 */
#include "world/parts/Decal.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sDecal[] = "Decal";

namespace {

using namespace Reflection;

const PropertyDescriptor* propTexture = nullptr;
const PropertyDescriptor* propSpecular = nullptr;
const PropertyDescriptor* propShiny = nullptr;

}  // namespace

void Decal::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propTexture =
        &property<Decal>("Texture", "Appearance", &Decal::getTexture, &Decal::setTexture, PropertyFlags::Standard);
    propSpecular =
        &property<Decal>("Specular", "Appearance", &Decal::getSpecular, &Decal::setSpecular, PropertyFlags::Standard);
    propShiny = &property<Decal>("Shiny", "Appearance", &Decal::getShiny, &Decal::setShiny, PropertyFlags::Standard);
}

Decal::Decal() { setName("Decal"); }

void Decal::setTexture(const TextureId& value) {
    // Compared by text alone: a value with the same text but another mime type is not stored.
    if (value.toString() == texture.toString())
        return;
    texture = value;
    raisePropertyChanged(propTexture);
}

void Decal::setSpecular(float value) {
    // Written as a negation so that NaN is refused too; a refused value leaves the old one and
    // announces nothing.
    if (value == specular || !(value >= 0.0f))
        return;
    specular = value;
    raisePropertyChanged(propSpecular);
}

void Decal::setShiny(float value) {
    // Zero is refused here, unlike for the specular value.
    if (value == shiny || !(value > 0.0f))
        return;
    shiny = value;
    raisePropertyChanged(propShiny);
}

}  // namespace VNT
