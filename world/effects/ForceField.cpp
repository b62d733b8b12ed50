/*
 * Answers whether an instance is shielded and draws the shield. Protection is not stored anywhere:
 * isProtected looks for a force field child at each level up to the workspace, so moving a field
 * takes effect at once. Drawing outlines the parent and its descendants in a colour that advances
 * with each draw.
 */
#include "world/effects/ForceField.h"

#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {

const char sForceField[] = "ForceField";

namespace {

bool isWorkspace(const Instance* instance) { return dynamic_cast<const Workspace*>(instance) != nullptr; }

bool hasForceFieldChild(const Instance* instance) {
    if (std::shared_ptr<const Instances> children = instance->getChildren())
        for (const auto& child : *children)
            if (dynamic_cast<const ForceField*>(child.get()))
                return true;
    return false;
}

// Each child, then that child's descendants, in child order.
template <class F>
void visitDescendants(Instance* instance, const F& visit) {
    if (std::shared_ptr<const Instances> children = instance->getChildren())
        for (const auto& child : *children) {
            visit(child.get());
            visitDescendants(child.get(), visit);
        }
}

}  // namespace

void ForceField::registerClass() {
    classDescriptor();
    creator();
}

ForceField::ForceField() { setName("ForceField"); }

// The walk stops before the workspace, so a field there would not shield everything in it. Null
// gives false.
bool ForceField::isProtected(const Instance* instance) {
    for (const Instance* node = instance; node && !isWorkspace(node); node = node->getParent())
        if (hasForceFieldChild(node))
            return true;
    return false;
}

// A null parent is accepted, as it is not a workspace.
bool ForceField::askSetParent(const Instance* parent) const { return !isWorkspace(parent); }

void ForceField::render3dAdorn(Adorn* adorn) {
    // The first call only sets the flag and draws nothing.
    if (!drawnBefore) {
        drawnBefore = true;
        return;
    }
    Instance* parent = getParent();
    if (!parent || isWorkspace(parent))
        return;
    pulse = (pulse + 1) % 30;
    // Rises from 0 to 15 and falls back over 30 draws: pulse 15 gives 15, 20 gives 10, 29 gives 1.
    // Scaled to 0..1, it blends from blue to red.
    const float v = static_cast<float>(pulse <= 14 ? pulse : 30 - pulse);
    const float x = v * 0.06666667f;
    const V3D::Color4 color(x, 0.0f, 1.0f - x, 0.5f);
    auto outline = [adorn, &color](Instance* instance) {
        auto* part = dynamic_cast<PartInstance*>(instance);
        if (part && part->getFadeFactor() != 0.0f)
            DrawAdorn::selectionBox(part->getCachedFrameRecord(), adorn, color);
    };
    visitDescendants(parent, outline);
    // visitDescendants leaves out its starting instance, so the parent needs a call of its own.
    outline(parent);
}

}  // namespace VNT
