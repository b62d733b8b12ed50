// What the world asks of a camera (characters): the workspace's current
// camera is an instance that implements this.
#pragma once

#include "V3D/AABox.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Rect2D.h"

namespace VNT {

class ICamera {
public:
    virtual V3D::CoordinateFrame getCameraFrame() = 0;
    // One per-frame update: follows the subject.
    virtual void step() = 0;
    // Turns to look at the point and keeps it as the focus.
    virtual void lookAtFocus(const V3D::Vector3& point) = 0;
    // Moves so that the box fills the view.
    virtual void zoomExtents(const V3D::AABox& box, const V3D::Rect2D& viewport) = 0;
    // While set, the camera tells its owner only when it moves.
    virtual void setNotifyOnlyOnMovement(bool value) = 0;
    // Keyboard navigation with nine key flags (arrows, W, S, A, D, space)
    // and the number of heartbeats they were already held.
    virtual void navigate(const bool keys[9], int heldFrames) = 0;
    virtual void turnByMouse(float dx, float dy) = 0;
    // Frames an object at the location in the viewport.
    virtual void modelView(const V3D::CoordinateFrame& location, const V3D::Rect2D& viewport) = 0;

protected:
    ~ICamera() = default;
};

}  // namespace VNT
