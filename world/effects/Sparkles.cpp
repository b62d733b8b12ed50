/*
 * Marks a part as glittering: the object holds only a switch, and each draw takes the position
 * afresh from the parent part, so the glitter follows it.
 */
#include "world/effects/Sparkles.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/interfaces/Adorn.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sSparkles[] = "Sparkles";

void Sparkles::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    property<Sparkles>("Enabled", "Data", &Sparkles::enabled, PropertyFlags::Standard);
}

Sparkles::Sparkles() { setName("Sparkles"); }

// The cast of a null parent is null, so this answers false for it as well.
bool Sparkles::askSetParent(const Instance* parent) const { return dynamic_cast<const PartInstance*>(parent); }

void Sparkles::render3dAdorn(Adorn* adorn) {
    auto* part = dynamic_cast<PartInstance*>(getParent());
    // The parent is checked again at each draw, as it may be missing.
    if (!part || !enabled)
        return;
    // At the part's position, without its rotation.
    adorn->setObjectToWorldMatrix(
        V3D::CoordinateFrame(V3D::Matrix3::identity(), part->getCoordinateFrame().translation));
    adorn->sparkles();
}

}  // namespace VNT
