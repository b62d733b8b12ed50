// The camera commands of a document's workspace: fixed camera, pan, tilt,
// zoom, centre on the selection, fit to the selection or the world, and
// model view. They drive the workspace's current camera, looked up at every
// call, and check no permissions.
#pragma once

#include "editing/verbs/CameraVerb.h"

namespace VNT {

class Camera;

// The shared look-up of the current camera.
class CurrentCameraVerb : public CameraVerb {
public:
    using CameraVerb::CameraVerb;

protected:
    // Null when the workspace has no camera.
    Camera* camera() const;
    // The distance from the camera to its focus.
    float focusDistance() const;
};

class FixedCameraCommand : public CurrentCameraVerb {
public:
    explicit FixedCameraCommand(Workspace* workspace);
    bool isChecked() const override;
    void doIt(IDataState* dataState) override;
};

// Turns the heading to the next multiple of 45 degrees in its direction.
class CameraPanCommand : public CurrentCameraVerb {
public:
    CameraPanCommand(const char* name, Workspace* workspace, int direction);
    void doIt(IDataState* dataState) override;

private:
    int direction;
};

class CameraPanLeftCommand : public CameraPanCommand {
public:
    explicit CameraPanLeftCommand(Workspace* workspace) : CameraPanCommand("CameraPanLeft", workspace, -1) {}
};

class CameraPanRightCommand : public CameraPanCommand {
public:
    explicit CameraPanRightCommand(Workspace* workspace) : CameraPanCommand("CameraPanRight", workspace, 1) {}
};

// Turns the elevation to the next multiple of 10 degrees in its direction.
class CameraTiltCommand : public CurrentCameraVerb {
public:
    CameraTiltCommand(const char* name, Workspace* workspace, int direction);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;

private:
    int direction;
};

class CameraTiltUpCommand : public CameraTiltCommand {
public:
    explicit CameraTiltUpCommand(Workspace* workspace) : CameraTiltCommand("CameraTiltUp", workspace, -1) {}
};

class CameraTiltDownCommand : public CameraTiltCommand {
public:
    explicit CameraTiltDownCommand(Workspace* workspace) : CameraTiltCommand("CameraTiltDown", workspace, 1) {}
};

class CameraZoomInCommand : public CurrentCameraVerb {
public:
    explicit CameraZoomInCommand(Workspace* workspace);
    // More than 0.5 from the focus.
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

class CameraZoomOutCommand : public CurrentCameraVerb {
public:
    explicit CameraZoomOutCommand(Workspace* workspace);
    // Less than 1000 from the focus.
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

// Aims a fixed camera at the centre of the selected positioned instances.
class CameraCenterCommand : public CurrentCameraVerb {
public:
    explicit CameraCenterCommand(Workspace* workspace);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

// Fits the selected positioned instances, or the whole world when none is
// selected, into the view.
class CameraZoomExtentsCommand : public CurrentCameraVerb {
public:
    explicit CameraZoomExtentsCommand(Workspace* workspace);
    void doIt(IDataState* dataState) override;
};

class CameraModelViewCommand : public CurrentCameraVerb {
public:
    explicit CameraModelViewCommand(Workspace* workspace);
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
