#include "world/parts/Decal.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerClassDescriptors.h"

namespace VNT {

const char sDecal[] = "Decal";

namespace {

using namespace Reflection;


const ClassDescriptorRegistration registration(&Decal::classDescriptor);
const Decal::Creator decalCreator;

PropDescriptor<Decal, TextureId> propTexture("Texture", "Appearance", &Decal::getTexture, &Decal::setTexture, PropertyFlags::Standard);
PropDescriptor<Decal, float> propSpecular("Specular", "Appearance", &Decal::getSpecular, &Decal::setSpecular, PropertyFlags::Standard);
PropDescriptor<Decal, float> propShiny("Shiny", "Appearance", &Decal::getShiny, &Decal::setShiny, PropertyFlags::Standard);

}  // namespace

Decal::Decal() { setName("Decal"); }

void Decal::setTexture(const TextureId& value) {
    if (value.toString() == texture.toString())
        return;
    texture = value;
    raisePropertyChanged(&propTexture);
}

void Decal::setSpecular(float value) {
    if (value == specular || !(value >= 0.0f))
        return;
    specular = value;
    raisePropertyChanged(&propSpecular);
}

void Decal::setShiny(float value) {
    if (value == shiny || !(value > 0.0f))
        return;
    shiny = value;
    raisePropertyChanged(&propShiny);
}

}  // namespace VNT
