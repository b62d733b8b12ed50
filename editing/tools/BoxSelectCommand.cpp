/*
 * Selects workspace children whose projected location falls inside a screen rectangle, updating
 * the selection live during the drag. Each drag event collects the current members and compares
 * them with inBox, the members after the previous event; only instances that entered or left
 * change the selection. Both lists hold weak pointers, so an instance deleted during the drag is
 * skipped.
 */
#include "editing/tools/BoxSelectCommand.h"

#include "V3D/Color4.h"
#include "V3D/GCamera.h"
#include "V3D/Rect2D.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/ILocation.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <algorithm>

namespace VNT {

namespace {

bool contains(const std::vector<std::weak_ptr<Instance>>& list, const Instance* instance) {
    // An expired entry locks to null and so matches no live instance.
    return std::any_of(list.begin(), list.end(),
                       [&](const std::weak_ptr<Instance>& item) { return item.lock().get() == instance; });
}

// Lets the drag run in any direction: from (50, 80) to (10, 20) gives the corners (10, 20) and
// (50, 80), as the range tests in collectInBox need.
V3D::Rect2D ordered(int x0, int y0, int x1, int y1) {
    return V3D::Rect2D(static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(y0, y1)),
                       static_cast<float>(std::max(x0, x1)), static_cast<float>(std::max(y0, y1)));
}

}  // namespace

BoxSelectCommand::BoxSelectCommand(Workspace* workspace) : MouseCommand(workspace), selection(workspace) {}

MouseCommand* BoxSelectCommand::onMouseDown(const UserInputEvent& event) {
    inBox.clear();
    capture();
    // Read once at the press, so pressing or releasing shift later does not change the mode of
    // this drag.
    extend = event.isKeyDown(UserInputEvent::KEY_RIGHT_SHIFT) || event.isKeyDown(UserInputEvent::KEY_LEFT_SHIFT);
    if (!extend)
        if (Selection* s = selection.get())
            s->clearSelection();
    startX = currentX = event.x;
    startY = currentY = event.y;
    return this;
}

BoxSelectCommand::Members BoxSelectCommand::collectInBox(const UserInputEvent& event) const {
    Members found;
    Workspace* workspace = getWorkspace();
    if (!workspace)
        return found;
    int width = 0;
    int height = 0;
    getViewSize(event, width, height);
    const V3D::GCamera camera = getViewCamera();
    const V3D::Rect2D viewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    const V3D::Rect2D box = ordered(startX, startY, currentX, currentY);
    // Only direct children are considered: a model is taken as a whole, and parts inside it are
    // not tested one by one.
    if (auto list = workspace->getChildren())
        for (const auto& child : *list) {
            const bool selectable =
                dynamic_cast<PartInstance*>(child.get()) || dynamic_cast<ModelInstance*>(child.get());
            auto* location = dynamic_cast<ILocation*>(child.get());
            if (!selectable || !location || PartInstance::isLockedInSubtree(child.get()))
                continue;
            // One point decides, not the outline: a large part whose location projects outside the
            // box is left out even if the box covers some of it. Points on the border count as
            // inside.
            const V3D::Vector3 p = camera.project(location->getLocation().translation, viewport);
            if (p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1)
                found.push_back(child);
        }
    return found;
}

void BoxSelectCommand::onMouseDrag(const UserInputEvent& event) {
    currentX = event.x;
    currentY = event.y;
    Members now = collectInBox(event);
    Selection* s = selection.get();
    if (s) {
        for (const auto& weak : now)
            if (std::shared_ptr<Instance> item = weak.lock())
                if (!contains(inBox, item.get())) {
                    // When extending, entering and leaving both toggle, so an object swept over
                    // and released again returns to its earlier state. One selected before the
                    // drag is deselected while inside the box and selected again once it leaves.
                    if (extend)
                        s->toggleSelection(item.get());
                    else
                        s->addToSelection(item.get());
                }
        for (const auto& weak : inBox)
            if (std::shared_ptr<Instance> item = weak.lock())
                if (!contains(now, item.get())) {
                    if (extend)
                        s->toggleSelection(item.get());
                    else
                        s->removeFromSelection(item.get());
                }
    }
    // Replaced only after both loops, which need the previous members to tell who entered and who
    // left.
    inBox = std::move(now);
}

void BoxSelectCommand::render2d(Adorn* adorn) {
    if (adorn)
        adorn->outlineRect2d(ordered(startX, startY, currentX, currentY), 0.5f, V3D::Color4(0.7f, 0.7f, 0.7f, 1.0f));
}

}  // namespace VNT
