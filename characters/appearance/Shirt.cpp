/*
 * Publishes Clothing's second outfit id as the property ShirtTemplate; its setter goes through
 * Clothing and so brings that class's change handling along.
 */
#include "characters/appearance/Shirt.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sShirt[] = "Shirt";

void Shirt::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<Shirt>("ShirtTemplate", "Appearance", &Shirt::getShirtTemplate, &Shirt::setShirtTemplate,
                    PropertyFlags::Standard);
}

Shirt::Shirt() : DescribedCreatable("Shirt") {}

}  // namespace VNT
