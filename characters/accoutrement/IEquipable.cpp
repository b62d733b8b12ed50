/*
 * Holds the weld shared by things a character can wear: buildWeld makes it and releaseWeld lets go
 * of it, handing back the model it was fixed to.
 */
#include "characters/accoutrement/IEquipable.h"

#include "core/Creatable.h"
#include "world/interfaces/IRenderable.h"
#include "world/joints/Weld.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

IEquipable::~IEquipable() = default;

void IEquipable::buildWeld(PartInstance* part0, PartInstance* part1, const V3D::CoordinateFrame& c0,
                           const V3D::CoordinateFrame& c1, const std::string& name) {
    // A weld keeps part0 * c0 equal to part1 * c1. Solving for part1 puts it in place beforehand,
    // so the joint has nothing to pull together.
    part1->setCoordinateFrame(part0->getCoordinateFrame() * c0 * c1.inverse());
    weld = Creatable<Instance>::createInstance<Weld>();
    weld->setName(name);
    weld->setPart0(part0);
    weld->setPart1(part1);
    weld->setC0(c0);
    weld->setC1(c1);
    weld->setParent(part0);
}

ModelInstance* IEquipable::releaseWeld() {
    // The member is emptied before the weld is unparented, so code run by the removal finds no
    // weld held.
    const std::shared_ptr<Weld> held = std::move(weld);
    if (!held)
        return nullptr;
    PartInstance* part0 = held->getPart0();
    ModelInstance* model = part0 ? dynamic_cast<ModelInstance*>(part0->getParent()) : nullptr;
    held->setParent(nullptr);
    return model;
}

void IEquipable::renderChildrenSelected(const Instance* equipable, Adorn* adorn, int style) {
    if (std::shared_ptr<const Instances> children = equipable->getChildren())
        for (const auto& child : *children)
            if (auto* renderable = dynamic_cast<IRenderable*>(child.get()))
                renderable->render3dSelect(adorn, style);
}

}  // namespace VNT
