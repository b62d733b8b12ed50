/*
 * Publishes the tile sizes as properties and raises a change only for a new, positive value;
 * registerClass has to run first, because it fills the descriptors that the setters pass on.
 */
#include "world/parts/Texture.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sTexture[] = "Texture";

namespace {

using namespace Reflection;

const PropertyDescriptor* propStudsPerTileU = nullptr;
const PropertyDescriptor* propStudsPerTileV = nullptr;

}  // namespace

void Texture::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propStudsPerTileU = &property<Texture>("StudsPerTileU", "Appearance", &Texture::getStudsPerTileU,
                                           &Texture::setStudsPerTileU, PropertyFlags::Standard);
    propStudsPerTileV = &property<Texture>("StudsPerTileV", "Appearance", &Texture::getStudsPerTileV,
                                           &Texture::setStudsPerTileV, PropertyFlags::Standard);
}

Texture::Texture() { setName("Texture"); }

void Texture::setStudsPerTileU(float value) {
    // Written as !(value > 0) and not as value <= 0, so that NaN, which fails every such
    // comparison, is refused along with zero and negative sizes.
    if (value == studsPerTileU || !(value > 0.0f))
        return;
    studsPerTileU = value;
    raisePropertyChanged(propStudsPerTileU);
}

void Texture::setStudsPerTileV(float value) {
    if (value == studsPerTileV || !(value > 0.0f))
        return;
    studsPerTileV = value;
    raisePropertyChanged(propStudsPerTileV);
}

}  // namespace VNT
