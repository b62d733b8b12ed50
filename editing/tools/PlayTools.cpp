/*
 * Turns a press on a part into a drag: the press picks the part, builds a drag tool around it and
 * answers with what starting that tool returns. Moves and hovers pick too, but in the grab and
 * game tools they only choose the cursor, and the press picks again. The clone tool instead keeps
 * its hover pick and copies that part on the press.
 */
#include "editing/tools/PlayTools.h"

#include "editing/Picks.h"
#include "editing/tools/DragTools.h"
#include "editing/verbs/EditSteps.h"
#include "V3D/Vector3.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <vector>

namespace VNT {

void GrabTool::onMouseHover(const UserInputEvent& event) {
    V3D::Vector3 hit;
    cursorName = getUnlockedPartByLocalCharacter(*this, event, hit) ? "DragCursor" : "ArrowFarCursor";
}

MouseCommand* GrabTool::onMouseDown(const UserInputEvent& event) {
    V3D::Vector3 hit;
    PartInstance* part = getUnlockedPartByLocalCharacter(*this, event, hit);
    if (!part)
        return nullptr;
    const std::vector<Instance*> instances{topSelectable(part)};
    return createDragTool(std::static_pointer_cast<PartInstance>(shared_from(part)), hit, instances, event,
                          getWorkspace(), nullptr);
}

void CloneTool::onMouseMove(const UserInputEvent& event) {
    V3D::Vector3 hit;
    hovered = std::static_pointer_cast<PartInstance>(shared_from(getUnlockedPartByLocalCharacter(*this, event, hit)));
}

MouseCommand* CloneTool::onMouseDown(const UserInputEvent& event) {
    // The part comes from the last move or hover, not from this event, so a press with no part
    // remembered does nothing.
    if (!hovered)
        return nullptr;
    auto copy = std::dynamic_pointer_cast<PartInstance>(hovered->clone());
    if (!copy)
        return nullptr;
    // The copy enters the workspace before its frame is read, so the grab point is its centre as
    // it stands after the insertion.
    getWorkspace()->insertInstances({copy}, getWorkspace(), RootInstance::INSERT_LIFTED, false);
    EditSteps::playSound(getWorkspace(), EditSteps::Ping);
    auto* drag = new PartDragTool(copy, copy->getCoordinateFrame().translation, getWorkspace(), nullptr);
    return drag->onMouseDown(event);
}

bool GameTool::isDraggable(const PartInstance& part, const V3D::Vector3& hitPoint) const {
    PartInstance* head = localHead(getWorkspace());
    // The distance runs from the head to the point hit, not to the part's centre, so a long part
    // may be dragged by its near end only: a hit 59 studs away passes, one at exactly 60 does not.
    // Without a local head nothing is draggable.
    return !part.isHeldTopAndBottom() && head && (head->getCoordinateFrame().translation - hitPoint).length() < kReach;
}

void GameTool::onMouseHover(const UserInputEvent& event) {
    if (event.viewWidth == 0 || event.viewHeight == 0)
        return;
    V3D::Vector3 hit;
    PartInstance* part = getUnlockedPartByLocalCharacter(*this, event, hit);
    cursorName = !part ? "ArrowFarCursor" : isDraggable(*part, hit) ? "DragCursor" : "ArrowCursor";
}

MouseCommand* GameTool::onMouseDown(const UserInputEvent& event) {
    V3D::Vector3 hit;
    PartInstance* part = getUnlockedPartByLocalCharacter(*this, event, hit);
    // Tested again with this event's hit point, since the part or the head may have moved after
    // the cursor was chosen.
    if (!part || !isDraggable(*part, hit))
        return nullptr;
    auto* drag =
        new PartDragTool(std::static_pointer_cast<PartInstance>(shared_from(part)), hit, getWorkspace(), nullptr);
    return drag->onMouseDown(event);
}

}  // namespace VNT
