/*
 * Binds the camera to a selected object and gives it the type the verb was built with. Attach,
 * follow and watch differ only in name and type; they take their subject from the filtered list of
 * positioned instances. Track reads the unfiltered selection instead and sets the subject before
 * the type. Both forms of doIt end in EditSteps::finishEdit under the verb's name.
 */
#include "editing/verbs/CameraBindingVerbs.h"

#include "core/Name.h"
#include "editing/verbs/EditSteps.h"
#include "world/camera/Camera.h"
#include "world/model/DataModel.h"
#include "world/model/FilteredSelection.h"
#include "world/model/Workspace.h"
#include "world/parts/PVInstance.h"

namespace VNT {

namespace {

// Points at the filter's own list rather than a copy; null when no filter is found, so callers
// test for that first.
const std::vector<PVInstance*>* positionedSelection(DataModel* dataModel) {
    auto* filter = FilteredSelection<PVInstance>::find(dataModel);
    return filter ? &filter->getItems() : nullptr;
}

}  // namespace

CameraBindingVerb::CameraBindingVerb(const char* name, DataModel* dataModel, int cameraType)
    : EditSelectionVerb(name, dataModel), cameraType(cameraType) {}

Camera* CameraBindingVerb::camera() const {
    // Also null when the workspace's current camera object is not a Camera.
    return workspace ? dynamic_cast<Camera*>(workspace->getCamera()) : nullptr;
}

bool CameraBindingVerb::isEnabled() const {
    const auto* list = positionedSelection(dataModel);
    return EditSelectionVerb::isEnabled() && list && list->size() == 1;
}

bool CameraBindingVerb::isChecked() const {
    Camera* c = camera();
    return c && c->getCameraType() == cameraType;
}

void CameraBindingVerb::doIt(IDataState* dataState) {
    const auto* list = positionedSelection(dataModel);
    // Does not rely on isEnabled: an empty or absent list gives a null subject, and several
    // instances give the first.
    Instance* subject = list && !list->empty() ? list->front() : nullptr;
    if (Camera* c = camera()) {
        c->setCameraType(static_cast<Camera::CameraType>(cameraType));
        c->setCameraSubject(subject);
    }
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

AttachCameraCommand::AttachCameraCommand(DataModel* dataModel)
    : CameraBindingVerb("AttachCamera", dataModel, Camera::Attach) {}

FollowCameraCommand::FollowCameraCommand(DataModel* dataModel)
    : CameraBindingVerb("FollowCamera", dataModel, Camera::Follow) {}

WatchCameraCommand::WatchCameraCommand(DataModel* dataModel)
    : CameraBindingVerb("WatchCamera", dataModel, Camera::Watch) {}

TrackCameraCommand::TrackCameraCommand(DataModel* dataModel)
    : CameraBindingVerb("TrackCamera", dataModel, Camera::Track) {}

bool TrackCameraCommand::isEnabled() const {
    Selection* s = selection.get();
    // Counts instances of every kind, so the verb can be enabled for one without a position.
    return s && s->getItems()->size() == 1;
}

void TrackCameraCommand::doIt(IDataState* dataState) {
    Selection* s = selection.get();
    Camera* c = camera();
    // If the single cast fails, the camera keeps both its subject and its type.
    if (s && c && !s->getItems()->empty())
        if (auto* subject = dynamic_cast<PVInstance*>(s->getItems()->front().get())) {
            c->setCameraSubject(subject);
            c->setCameraType(Camera::Track);
        }
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

}  // namespace VNT
