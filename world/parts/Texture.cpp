#include "world/parts/Texture.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerClassDescriptors.h"

namespace VNT {

const char sTexture[] = "Texture";

namespace {

using namespace Reflection;


const ClassDescriptorRegistration registration(&Texture::classDescriptor);
const Texture::Creator textureCreator;

PropDescriptor<Texture, float> propStudsPerTileU("StudsPerTileU", "Appearance", &Texture::getStudsPerTileU,
                                                 &Texture::setStudsPerTileU, PropertyFlags::Standard);
PropDescriptor<Texture, float> propStudsPerTileV("StudsPerTileV", "Appearance", &Texture::getStudsPerTileV,
                                                 &Texture::setStudsPerTileV, PropertyFlags::Standard);

}  // namespace

Texture::Texture() { setName("Texture"); }

void Texture::setStudsPerTileU(float value) {
    if (value == studsPerTileU || !(value > 0.0f))
        return;
    studsPerTileU = value;
    raisePropertyChanged(&propStudsPerTileU);
}

void Texture::setStudsPerTileV(float value) {
    if (value == studsPerTileV || !(value > 0.0f))
        return;
    studsPerTileV = value;
    raisePropertyChanged(&propStudsPerTileV);
}

}  // namespace VNT
