/*
 * Finds the handle under the pointer by testing the mouse ray against a sphere in front of each
 * face of the selected parts, then turns pointer travel along that face's axis into whole resize
 * steps. A press on a handle captures the mouse and fixes the part, the face and the handle's
 * starting position. Each drag event measures the travel from that fixed start and applies only
 * what stepsDone does not yet cover. The part is held weakly, so a drag whose part is gone resizes
 * nothing.
 */
#include "editing/tools/ResizeTool.h"

#include "core/IDataState.h"
#include "core/ServiceProvider.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "editing/verbs/EditSteps.h"
#include "V3D/GCamera.h"
#include "V3D/Ray.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <cmath>

namespace VNT {

namespace {

// The face's outward direction in world space.
V3D::Vector3 outwardOf(const PartInstance& part, NormalId face) {
    // Faces 0 to 2 look along the part's own positive axes and 3 to 5 along the negative ones:
    // face 4 gives 4 % 3 = 1, the y column, negated.
    const int f = static_cast<int>(face);
    const V3D::Vector3 axis = part.getCoordinateFrame().rotation.getColumn(f % 3);
    return f >= 3 ? -axis : axis;
}

// Needs a unit direction, as the quadratic for the meeting points is solved with a leading factor
// of 1. c is positive when the origin lies outside the sphere and b is positive when the ray
// points away from the centre, so both together are a miss. With the centre 10 ahead and a radius
// of 1, b = -10 and c = 99, and 100 - 99 = 1 is a hit.
bool raySphere(const V3D::Ray& ray, const V3D::Vector3& centre, float radius) {
    const V3D::Vector3 oc = ray.origin - centre;
    const float b = oc.dot(ray.direction);
    const float c = oc.dot(oc) - radius * radius;
    if (c > 0.0f && b > 0.0f)
        return false;
    return b * b - c >= 0.0f;
}

// The visitor returns true to end the walk early. Selected items that are not parts themselves are
// skipped, not searched for parts inside them.
template <class F>
void forSelectedParts(Workspace* workspace, F&& visit) {
    Selection* selection = ServiceProvider::create<Selection>(workspace);
    if (!selection)
        return;
    const std::shared_ptr<const Instances> items = selection->getItems();
    for (const auto& item : *items)
        if (auto* part = dynamic_cast<PartInstance*>(item.get()))
            if (visit(*part))
                return;
}

}  // namespace

V3D::Vector3 ResizeTool::handlePositionOf(const PartInstance& part, NormalId face) {
    const int f = static_cast<int>(face);
    // A part 4 studs long on this axis gives half = 2, which puts the handle 5 studs from its
    // centre.
    const float half = part.getSize()[f % 3] * 0.5f;
    return part.getCoordinateFrame().translation + outwardOf(part, face) * (half + 3.0f);
}

bool ResizeTool::rayMeetsHandle(const V3D::Ray& ray, const V3D::Vector3& handle) {
    return raySphere(ray, handle, DrawAdorn::handleRadius(ray.origin, handle));
}

std::string ResizeTool::getCursorName() const { return overHandle ? "ResizeCursor" : ArrowTool::getCursorName(); }

bool ResizeTool::hitHandle(const UserInputEvent& event) {
    const V3D::Ray ray = getUnitMouseRay(event);
    // Cleared first, so that after a miss no handle from an earlier call remains and expired()
    // tells a hit from a miss.
    handlePart.reset();
    forSelectedParts(getWorkspace(), [&](PartInstance& part) {
        for (int f = 0; f < 6; ++f) {
            const NormalId face = static_cast<NormalId>(f);
            const V3D::Vector3 at = handlePositionOf(part, face);
            if (rayMeetsHandle(ray, at)) {
                handlePart = std::static_pointer_cast<PartInstance>(shared_from(&part));
                handleFace = face;
                handlePosition = at;
                // Ends both loops: where handles overlap on screen, the first in selection order
                // and then face order is taken.
                return true;
            }
        }
        return false;
    });
    return !handlePart.expired();
}

MouseCommand* ResizeTool::onMouseDown(const UserInputEvent& event) {
    if (!hitHandle(event))
        return ArrowTool::onMouseDown(event);
    stepsDone = 0;
    overHandle = true;
    capture();
    return this;
}

void ResizeTool::onMouseHover(const UserInputEvent& event) {
    overHandle = hitHandle(event);
    onMouseMove(event);
}

void ResizeTool::onMouseDrag(const UserInputEvent& event) {
    const std::shared_ptr<PartInstance> part = handlePart.lock();
    if (!part)
        return;
    const V3D::Vector3 axis = outwardOf(*part, handleFace);
    const V3D::Ray ray = getUnitMouseRay(event);
    // The point of the handle's line nearest to the mouse ray.
    V3D::Vector3 nearest = handlePosition;
    const float ab = axis.dot(ray.direction);
    // The squared sine of the angle between the axis and the ray. It nears zero when the two are
    // parallel, where no single nearest point exists and the division below would blow up.
    const float denominator = 1.0f - ab * ab;
    if (denominator > 0.00001f) {
        const V3D::Vector3 w = handlePosition - ray.origin;
        const float t = (ab * w.dot(ray.direction) - w.dot(axis)) / denominator;
        nearest = handlePosition + axis * t;
    }
    // The travel not yet turned into steps. At 3.4 studs with stepsDone at 1, f is 2.4, so two
    // steps are added and stepsDone becomes 3; moving back to 1.5 gives f = -1.5 and takes one
    // step off. handlePosition must stay as it was at the press for this sum to hold.
    const float f = (nearest - handlePosition).dot(axis) - static_cast<float>(stepsDone);
    if (f > 1.0f) {
        const int n = static_cast<int>(std::floor(f));
        stepsDone += n;
        resizeBy(n);
    } else if (f < -1.0f) {
        const int n = static_cast<int>(std::floor(-f));
        stepsDone -= n;
        resizeBy(-n);
    }
}

void ResizeTool::resizeBy(int steps) {
    const std::shared_ptr<PartInstance> part = handlePart.lock();
    if (!part)
        return;
    // Joints are broken before the size changes and made again afterwards, also when resize
    // refuses, so the part is not left without them.
    part->breakJoints();
    if (part->resize(handleFace, steps))
        EditSteps::playSound(getWorkspace(), EditSteps::Switch);
    part->makeJoints();
}

MouseCommand* ResizeTool::onMouseUp(const UserInputEvent& event) {
    if (!isCaptured())
        return nullptr;
    releaseCapture();
    // Asked for once at the release, not per step, so the whole drag shares one undo step; a part
    // gone by now leaves nothing to record.
    if (!handlePart.expired()) {
        ChangeHistoryService::requestWaypoint(getName().c_str(), getWorkspace());
        if (IDataState* state = getWorkspace()->getDataState())
            state->setDirty(true);
    }
    return nullptr;
}

void ResizeTool::render2d(Adorn* adorn) {
    const V3D::GCamera camera = getViewCamera();
    forSelectedParts(getWorkspace(), [&](PartInstance& part) {
        DrawAdorn::dragHandles2d(part.getSize(), part.getCoordinateFrame(), camera, adorn, DrawAdorn::selectionColor());
        return false;
    });
}

void ResizeTool::render3dAdorn(Adorn* adorn) {
    const V3D::Vector3 eye = getViewCamera().getCoordinateFrame().translation;
    forSelectedParts(getWorkspace(), [&](PartInstance& part) {
        DrawAdorn::dragHandles3d(part.getSize(), part.getCoordinateFrame(), adorn, DrawAdorn::RESIZE_HANDLES, eye);
        return false;
    });
}

}  // namespace VNT
