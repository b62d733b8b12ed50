/*
 * Reparents one decal as the pointer moves, holding the capture from the constructor until a
 * button release or an ending key gives it back and answers null.
 */
#include "editing/tools/DecalTool.h"

#include "core/IDataState.h"
#include "editing/ChangeHistoryService.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/FaceInstance.h"
#include "world/parts/PartInstance.h"

namespace VNT {

namespace {

constexpr std::int32_t kDeleteKey = 127;

}  // namespace

DecalTool::DecalTool(Workspace* workspace, const std::shared_ptr<Instance>& decal)
    : SurfaceTool(workspace), decal(decal) {
    capture();
}

void DecalTool::onMouseDrag(const UserInputEvent& event) {
    onMouseHover(event);
    if (!decal)
        return;
    auto* faceInstance = dynamic_cast<FaceInstance*>(decal.get());
    if (part && surface && faceInstance && !part->getLocked()) {
        decal->setParent(part.get());
        faceInstance->setFace(face);
    } else {
        // The shared pointer in this tool keeps the decal alive while it has no parent, so a later
        // drag can attach it again.
        decal->setParent(nullptr);
    }
}

MouseCommand* DecalTool::onKeyDown(const UserInputEvent& event) {
    if (event.key != kDeleteKey && event.key != UserInputEvent::KEY_ESCAPE)
        return this;
    releaseCapture();
    if (decal)
        decal->setParent(nullptr);
    return nullptr;
}

MouseCommand* DecalTool::onMouseUp(const UserInputEvent& event) {
    releaseCapture();
    // A decal last dragged off every part has no parent here, so its release records no waypoint
    // and leaves the dirty flag alone.
    if (decal && decal->getParent()) {
        ChangeHistoryService::requestWaypoint("DecalTool", getWorkspace());
        if (IDataState* state = getWorkspace()->getDataState())
            state->setDirty(true);
    }
    return nullptr;
}

}  // namespace VNT
