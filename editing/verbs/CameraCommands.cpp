/*
 * Moves the workspace's camera by steps or frames the selection with it. The step commands ask the
 * camera for one pan, tilt or zoom and then go on to CameraVerb::doIt; tilt and zoom go on only
 * when the camera answers true. Centring and zooming to a selection work from the box around all
 * selected positioned instances and make the camera Fixed first. Fixing the camera and zooming to
 * a selection also request a camera waypoint and mark the document dirty.
 */
#include "editing/verbs/CameraCommands.h"

#include "core/IDataState.h"
#include "core/Name.h"
#include "editing/ChangeHistoryService.h"
#include "world/camera/Camera.h"
#include "world/model/FilteredSelection.h"
#include "world/model/Workspace.h"
#include "world/parts/PVInstance.h"

#include <algorithm>
#include <vector>

namespace VNT {

namespace {

// Returns a copy, empty when no filter is found, so callers need only the one test for empty.
std::vector<PVInstance*> positionedSelection(Workspace* workspace) {
    if (auto* filter = FilteredSelection<PVInstance>::find(workspace))
        return filter->getItems();
    return {};
}

// Per axis the lowest low and the highest high corner of the instances'
// world extents; the list must not be empty.
V3D::AABox unionOfExtents(const std::vector<PVInstance*>& list) {
    V3D::AABox box = list.front()->getWorldExtents();
    // Starts from the first box and widens it: x ranges 0 to 4 and -2 to 1 give -2 to 4.
    V3D::Vector3 low = box.low();
    V3D::Vector3 high = box.high();
    for (std::size_t i = 1; i < list.size(); ++i) {
        const V3D::AABox next = list[i]->getWorldExtents();
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], next.low()[axis]);
            high[axis] = std::max(high[axis], next.high()[axis]);
        }
    }
    return V3D::AABox(low, high);
}

}  // namespace

// Needs a workspace, as the pointer is not tested; null when its camera is not a Camera.
Camera* CurrentCameraVerb::camera() const { return dynamic_cast<Camera*>(workspace->getCamera()); }

float CurrentCameraVerb::focusDistance() const {
    Camera* c = camera();
    // The 0 for a missing camera is no real distance: it would pass the zoom-out limit, which is
    // why isEnabled there tests the camera as well.
    return c ? (c->getCoordinateFrame().translation - c->getFocus().translation).length() : 0.0f;
}

FixedCameraCommand::FixedCameraCommand(Workspace* workspace) : CurrentCameraVerb("FixedCamera", workspace) {}

bool FixedCameraCommand::isChecked() const {
    Camera* c = camera();
    return c && c->getCameraType() == Camera::Fixed;
}

void FixedCameraCommand::doIt(IDataState* dataState) {
    if (Camera* c = camera())
        c->setCameraType(Camera::Fixed);
    ChangeHistoryService::requestCameraWaypoint(getName().c_str(), workspace);
    dataState->setDirty(true);
}

CameraPanCommand::CameraPanCommand(const char* name, Workspace* workspace, int direction)
    : CurrentCameraVerb(name, workspace), direction(direction) {}

void CameraPanCommand::doIt(IDataState* dataState) {
    if (Camera* c = camera())
        c->panStep(direction);
    CameraVerb::doIt(dataState);
}

CameraTiltCommand::CameraTiltCommand(const char* name, Workspace* workspace, int direction)
    : CurrentCameraVerb(name, workspace), direction(direction) {}

bool CameraTiltCommand::isEnabled() const {
    Camera* c = camera();
    return c && c->canTilt(direction);
}

void CameraTiltCommand::doIt(IDataState* dataState) {
    Camera* c = camera();
    // A refused step ends here, without the shared follow-up.
    if (c && c->tiltStep(direction))
        CameraVerb::doIt(dataState);
}

CameraZoomInCommand::CameraZoomInCommand(Workspace* workspace) : CurrentCameraVerb("CameraZoomIn", workspace) {}

// The limit is exclusive: at a distance of exactly 0.5 the command is off.
bool CameraZoomInCommand::isEnabled() const { return camera() && focusDistance() > 0.5f; }

void CameraZoomInCommand::doIt(IDataState* dataState) {
    Camera* c = camera();
    if (c && c->zoom(1.0f))
        CameraVerb::doIt(dataState);
}

CameraZoomOutCommand::CameraZoomOutCommand(Workspace* workspace) : CurrentCameraVerb("CameraZoomOut", workspace) {}

bool CameraZoomOutCommand::isEnabled() const { return camera() && focusDistance() < 1000.0f; }

void CameraZoomOutCommand::doIt(IDataState* dataState) {
    Camera* c = camera();
    if (c && c->zoom(-1.0f))
        CameraVerb::doIt(dataState);
}

CameraCenterCommand::CameraCenterCommand(Workspace* workspace) : CurrentCameraVerb("CameraCenter", workspace) {}

bool CameraCenterCommand::isEnabled() const {
    Camera* c = camera();
    // Offered only while the camera is already Fixed, although doIt sets that type itself.
    return !positionedSelection(workspace).empty() && c && c->getCameraType() == Camera::Fixed;
}

void CameraCenterCommand::doIt(IDataState* dataState) {
    const std::vector<PVInstance*> list = positionedSelection(workspace);
    // With nothing selected the focus goes to the world origin.
    V3D::Vector3 centre(0, 0, 0);
    if (!list.empty()) {
        const V3D::AABox box = unionOfExtents(list);
        // The middle of the common box, not the mean of the instances' positions: x from -2 to 4
        // gives 1, however the instances are spread within it.
        centre = (box.low() + box.high()) * 0.5f;
    }
    if (Camera* c = camera()) {
        c->setCameraType(Camera::Fixed);
        c->setFocus(V3D::CoordinateFrame(centre));
    }
    CameraVerb::doIt(dataState);
}

CameraZoomExtentsCommand::CameraZoomExtentsCommand(Workspace* workspace)
    : CurrentCameraVerb("CameraZoomExtents", workspace) {}

void CameraZoomExtentsCommand::doIt(IDataState* dataState) {
    const std::vector<PVInstance*> list = positionedSelection(workspace);
    Camera* c = camera();
    // Without a selection the camera is asked to zoom to its own choice of extents; this path
    // returns before the waypoint and the dirty mark.
    if (list.empty()) {
        if (c)
            c->zoomToExtents(workspace->getViewport());
        CameraVerb::doIt(dataState);
        return;
    }
    if (c) {
        c->setCameraType(Camera::Fixed);
        // The early return above guarantees the non-empty list that unionOfExtents needs.
        c->zoomExtents(unionOfExtents(list), workspace->getViewport());
    }
    CameraVerb::doIt(dataState);
    ChangeHistoryService::requestCameraWaypoint(getName().c_str(), workspace);
    dataState->setDirty(true);
}

CameraModelViewCommand::CameraModelViewCommand(Workspace* workspace)
    : CurrentCameraVerb("CameraModelView", workspace) {}

void CameraModelViewCommand::doIt(IDataState* dataState) {
    // The workspace does the work with its own viewport, so no camera is looked up here.
    workspace->modelView(workspace->getViewport());
    CameraVerb::doIt(dataState);
}

}  // namespace VNT
