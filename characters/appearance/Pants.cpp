/*
 * Publishes Clothing's first outfit id as the property PantsTemplate; its setter goes through
 * Clothing and so brings that class's change handling along.
 */
#include "characters/appearance/Pants.h"

#include "core/reflection/PropertyDescriptor.h"

namespace VNT {

const char sPants[] = "Pants";

void Pants::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<Pants>("PantsTemplate", "Appearance", &Pants::getPantsTemplate, &Pants::setPantsTemplate,
                    PropertyFlags::Standard);
}

Pants::Pants() : DescribedCreatable("Pants") {}

}  // namespace VNT
