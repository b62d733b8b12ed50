// Binding the workspace's camera to a selected object: attach, track,
// follow and watch. Ticked while the camera has that type.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"

namespace VNT {

class Camera;

class CameraBindingVerb : public EditSelectionVerb {
public:
    // The camera type as stored (Camera::CameraType).
    CameraBindingVerb(const char* name, DataModel* dataModel, int cameraType);

    // Something selected and exactly one positioned instance among it.
    bool isEnabled() const override;
    bool isChecked() const override;
    // Sets the type, then the subject: the first selected positioned
    // instance.
    void doIt(IDataState* dataState) override;

protected:
    Camera* camera() const;
    int cameraType;
};

class AttachCameraCommand : public CameraBindingVerb {
public:
    explicit AttachCameraCommand(DataModel* dataModel);
};

class FollowCameraCommand : public CameraBindingVerb {
public:
    explicit FollowCameraCommand(DataModel* dataModel);
};

class WatchCameraCommand : public CameraBindingVerb {
public:
    explicit WatchCameraCommand(DataModel* dataModel);
};

// Exactly one instance selected; a positioned one becomes the subject
// before the type changes.
class TrackCameraCommand : public CameraBindingVerb {
public:
    explicit TrackCameraCommand(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
