/*
 * Each press picks the part anew from its own event, so the part remembered while hovering serves
 * drawing alone and may differ from the one acted on. Filling and colour picking share one stored
 * colour, which the dropper writes and the fill reads. A press that meets no part changes nothing.
 */
#include "editing/tools/PartTools.h"

#include "core/IDataState.h"
#include "editing/ChangeHistoryService.h"
#include "editing/tools/FillToolColor.h"
#include "editing/verbs/EditSteps.h"
#include "V3D/Vector3.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

namespace {

constexpr int kSplatSound = 10;

PartInstance* partUnder(const MouseCommand& tool, const UserInputEvent& event) {
    V3D::Vector3 hit;
    return tool.getPart(event, nullptr, hit);
}

}  // namespace

void PartTool::onMouseHover(const UserInputEvent& event) {
    target = std::static_pointer_cast<PartInstance>(shared_from(partUnder(*this, event)));
}

void PartTool::render3dAdorn(Adorn* adorn) {
    if (target)
        target->render3dSelect(adorn, 0);
}

MouseCommand* FillTool::onMouseDown(const UserInputEvent& event) {
    PartInstance* part = partUnder(*this, event);
    if (!part)
        return nullptr;
    part->setBrickColor(FillToolColor::instance().get());
    EditSteps::playSound(getWorkspace(), kSplatSound);
    // Reached only after a part has been painted, so a press on empty space asks for no undo step.
    ChangeHistoryService::requestWaypoint(getName().c_str(), getWorkspace());
    if (IDataState* state = getWorkspace()->getDataState())
        state->setDirty(true);
    return nullptr;
}

MouseCommand* DropperTool::onMouseDown(const UserInputEvent& event) {
    if (PartInstance* part = partUnder(*this, event)) {
        FillToolColor::instance().set(part->getBrickColor());
        EditSteps::playSound(getWorkspace(), EditSteps::Switch);
    }
    return nullptr;
}

MouseCommand* ModelSetPrimaryPartTool::onMouseDown(const UserInputEvent& event) {
    PartInstance* part = partUnder(*this, event);
    if (!part)
        return nullptr;
    Instance* top = part;
    // Climbs through the PVInstance parents and stops below the workspace, so a part in a model
    // nested in another becomes the primary part of the outermost one. A part directly in the
    // workspace leaves top at the part itself.
    while (top->getParent() && top->getParent() != getWorkspace() && dynamic_cast<PVInstance*>(top->getParent()))
        top = top->getParent();
    if (auto* model = dynamic_cast<ModelInstance*>(top))
        model->setPrimaryPart(part);
    return nullptr;
}

}  // namespace VNT
