/*
 * Picks an object on hover and applies a click to its whole subtree. ModelTool::onMouseHover
 * stores the target, and the cursor, the highlight and both onMouseDown methods work from it
 * without picking again, so a click acts on what the last hover found.
 */
#include "editing/tools/ModelTools.h"

#include "editing/verbs/EditSteps.h"
#include "V3D/Vector3.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

namespace VNT {

namespace {

// Whether some part of the subtree (the instance included) is unanchored.
bool anyUnanchored(const Instance* instance) {
    if (auto* part = dynamic_cast<const PartInstance*>(instance))
        if (!part->getAnchored())
            return true;
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            if (anyUnanchored(child.get()))
                return true;
    // An object without parts ends here too and so counts as fully anchored.
    return false;
}

void setAnchoredBelow(Instance* instance, bool value) {
    if (auto* part = dynamic_cast<PartInstance*>(instance)) {
        part->setAnchored(value);
        return;
    }
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            setAnchoredBelow(child.get(), value);
}

}  // namespace

void ModelTool::onMouseHover(const UserInputEvent& event) {
    V3D::Vector3 hit;
    PartInstance* part = getPart(event, nullptr, hit);
    if (!part) {
        target.reset();
        return;
    }
    // Climbs to the workspace's direct child: a part in a model in the workspace gives the model.
    // If the climb ends at a root without a parent, the part itself becomes the target.
    Instance* top = part;
    while (top->getParent() && top->getParent() != getWorkspace())
        top = top->getParent();
    target = shared_from(top->getParent() ? top : static_cast<Instance*>(part));
}

void ModelTool::render3dAdorn(Adorn* adorn) {
    // The cast gives null for an empty target as well as for one that cannot be drawn.
    if (auto* renderable = dynamic_cast<IRenderable*>(target.get()))
        renderable->render3dSelect(adorn, 0);
}

std::string AnchorTool::getCursorName() const { return target && allAnchored ? "UnAnchorCursor" : "AnchorCursor"; }

void AnchorTool::onMouseHover(const UserInputEvent& event) {
    const std::shared_ptr<Instance> before = target;
    ModelTool::onMouseHover(event);
    if (target != before)
        allAnchored = target && !anyUnanchored(target.get());
}

MouseCommand* AnchorTool::onMouseDown(const UserInputEvent& event) {
    if (!target || PartInstance::isLockedInSubtree(target.get()))
        return this;
    // The new value is worked out before any part changes: one unanchored part among three anchors
    // all of them, and only when none is unanchored are they released.
    setAnchoredBelow(target.get(), anyUnanchored(target.get()));
    EditSteps::playSound(getWorkspace(), EditSteps::Ping);
    return this;
}

std::string LockTool::getCursorName() const {
    return target && PartInstance::isLockedInSubtree(target.get()) ? "UnlockCursor" : "LockCursor";
}

MouseCommand* LockTool::onMouseDown(const UserInputEvent& event) {
    if (!target)
        return this;
    PartInstance::setLockedInSubtree(target.get(), !PartInstance::isLockedInSubtree(target.get()));
    EditSteps::playSound(getWorkspace(), EditSteps::Ping);
    return this;
}

}  // namespace VNT
