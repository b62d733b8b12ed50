/*
 * Decides at the press what the gesture becomes. Without an unlocked part under the pointer, the
 * press is handed to a new box selection; with a modifier key it toggles the object and ends
 * there; otherwise it brings the selection up to date and passes the selected instances to a drag
 * tool. The selection acts on the outermost model, while the drag tool gets the part that was hit.
 */
#include "editing/tools/ArrowTool.h"

#include "editing/Picks.h"
#include "editing/Selection.h"
#include "editing/tools/BoxSelectCommand.h"
#include "editing/tools/DragTools.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/FilteredSelection.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <algorithm>

namespace VNT {

namespace {

bool isSelected(Selection* selection, Instance* instance) {
    const auto items = selection->getItems();
    return items && std::find_if(items->begin(), items->end(), [&](const std::shared_ptr<Instance>& item) {
                        return item.get() == instance;
                    }) != items->end();
}

}  // namespace

MouseCommand* ArrowTool::onMouseDown(const UserInputEvent& event) {
    V3D::Vector3 hitPoint;
    PartInstance* part = getUnlockedPart(*this, event, hitPoint);
    if (!part) {
        auto* box = new BoxSelectCommand(getWorkspace());
        return box->onMouseDown(event);
    }
    Instance* target = topSelectable(part);
    Selection* selection = ServiceProvider::create<Selection>(getWorkspace());
    if (!selection)
        return this;
    if (event.isKeyDown(UserInputEvent::KEY_RIGHT_SHIFT) || event.isKeyDown(UserInputEvent::KEY_LEFT_SHIFT) ||
        event.isKeyDown(UserInputEvent::KEY_RIGHT_CTRL) || event.isKeyDown(UserInputEvent::KEY_LEFT_CTRL)) {
        if (isSelected(selection, target))
            selection->removeFromSelection(target);
        else
            selection->addToSelection(target);
        return nullptr;
    }
    std::shared_ptr<Instance> decal;
    // Pressing something already selected leaves the selection alone, so several objects can be
    // dragged together. Only then is a decal looked for; a press that newly selects the object
    // passes a null decal.
    if (isSelected(selection, target)) {
        decal = getDecalUnderMouse(*this, event);
    } else {
        selection->setSelection(target);
    }
    // Read after the selection was changed above: filtered selections are told of each change as
    // it happens, so this list already includes the target.
    std::vector<Instance*> instances;
    if (auto* filtered = FilteredSelection<Instance>::find(getWorkspace()))
        instances = filtered->getItems();
    return createDragTool(std::static_pointer_cast<PartInstance>(shared_from(part)), hitPoint, instances, event,
                          getWorkspace(), decal);
}

void ArrowTool::onMouseMove(const UserInputEvent& event) {
    V3D::Vector3 hitPoint;
    overDraggable = getUnlockedPart(*this, event, hitPoint) != nullptr;
}

}  // namespace VNT
