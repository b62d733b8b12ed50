// What a camera asks of the object that owns it (the workspace): to be
// told of every change that matters to drawing, and the extents of the
// whole world for zooming to extents. The owner also keeps the list of
// parts that the mouse pick of the view ignores.
#pragma once

#include "V3D/Rect2D.h"
#include "V3D/Vector3.h"

#include <memory>
#include <vector>

namespace VNT {

class Instance;
class Primitive;

// A zoom-to-extents job: the box to fit, the viewport that the view
// frustum is built for, and the mode (0 lets the search start at the
// nearest allowed distance, 1 never brings the camera closer than it is).
struct CameraExtentsRequest {
    V3D::Vector3 low;
    V3D::Vector3 high;
    V3D::Rect2D viewport;
    int mode = 0;
};

class ICameraOwner {
public:
    virtual ~ICameraOwner() = default;
    virtual void onCameraChanged() = 0;
    // Fills the request's box with the extents of the whole world.
    virtual void getCameraExtents(CameraExtentsRequest& request) = 0;

    // The pick ignore list holds weak references: a part that goes away
    // simply drops out of it.
    void setPickIgnoreParts(const std::vector<std::shared_ptr<Instance>>& parts);
    void setPickIgnorePart(const std::shared_ptr<Instance>& part);
    // Appends the primitives of the listed parts that still exist.
    void getPickIgnorePrimitives(std::vector<Primitive*>& primitives) const;

private:
    std::vector<std::weak_ptr<Instance>> pickIgnoreParts;
};

}  // namespace VNT
