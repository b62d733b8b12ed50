// What a camera asks of the object it follows.
#pragma once

#include "V3D/CoordinateFrame.h"

#include <vector>

namespace VNT {

class Primitive;

class ICameraSubject {
public:
    virtual ~ICameraSubject() = default;
    // The camera is this far away; near objects fade so that they do not
    // hide the view.
    virtual void onCameraNear(float distance) = 0;
    // Appends the primitives that the camera's line of sight ignores.
    virtual void getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) = 0;
    virtual float getCameraConstant() const { return 0.9f; }
    virtual bool cameraTest() const { return false; }
    virtual V3D::CoordinateFrame getSubjectFrame() = 0;
    // Lets the subject zoom a camera that it drives by changing the goal
    // and focus frames; answers whether anything changed.
    virtual bool zoom(float amount, V3D::CoordinateFrame& goalFrame, V3D::CoordinateFrame& focus) { return false; }
    // The per-step update of a camera that the subject drives: by default
    // the focus follows the subject and the goal stays.
    virtual void stepGoal(V3D::CoordinateFrame& goalFrame, V3D::CoordinateFrame& focus, bool externallyMoved) {
        focus = getSubjectFrame();
    }
};

}  // namespace VNT
