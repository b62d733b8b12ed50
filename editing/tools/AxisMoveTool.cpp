/*
 * Offers six handles around the selection and turns a drag on one into grid steps along its axis.
 * The press stores the axis and the snapped start point and captures the mouse; the first drag
 * event beyond a small threshold creates the mover, and later ones move the group by the
 * difference to lastPoint. The release finishes the move and requests the waypoint. The handles
 * are computed afresh from the selection on each use, so they follow the parts.
 */
#include "editing/tools/AxisMoveTool.h"

#include "core/ServiceProvider.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Grid.h"
#include "editing/Selection.h"
#include "editing/tools/ResizeTool.h"
#include "physics/Primitive.h"
#include "V3D/GCamera.h"
#include "V3D/Math.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <cmath>
#include <memory>
#include <vector>

namespace VNT {

namespace {

std::vector<Instance*> selectedInstances(Workspace* workspace) {
    std::vector<Instance*> list;
    if (Selection* selection = ServiceProvider::create<Selection>(workspace)) {
        // Held here: an empty selection answers a list nothing else keeps.
        const std::shared_ptr<const Instances> items = selection->getItems();
        for (const auto& item : *items)
            list.push_back(item.get());
    }
    return list;
}

// Walks the whole subtree, so a selected model contributes the parts at every depth below it.
void collectPrimitives(Instance* instance, std::vector<Primitive*>& primitives) {
    if (auto* part = dynamic_cast<PartInstance*>(instance))
        primitives.push_back(part->getPrimitive());
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            collectPrimitives(child.get(), primitives);
}

// The centre and size of the selection's extents; false without parts.
bool extentsOf(Workspace* workspace, V3D::Vector3& centre, V3D::Vector3& size) {
    std::vector<Primitive*> primitives;
    for (Instance* instance : selectedInstances(workspace))
        collectPrimitives(instance, primitives);
    if (primitives.empty())
        return false;
    const Extents box = Math::primitiveExtents(primitives);
    centre = box.center();
    size = box.high() - box.low();
    return true;
}

// The six handle points around the selection; false without parts.
bool handlesOf(Workspace* workspace, V3D::Vector3 (&handles)[6]) {
    V3D::Vector3 centre;
    V3D::Vector3 size;
    if (!extentsOf(workspace, centre, size))
        return false;
    const V3D::Vector3 half = size * 0.5f;
    for (int f = 0; f < 6; ++f) {
        const V3D::Vector3 normal = unitVectorOf(static_cast<NormalId>(f));
        // The dot product is negative for three of the faces, hence fabs. With a size of 4 along
        // x, half is 2, so the Right and Left handles lie 2 + 3 = 5 from the centre on either
        // side.
        handles[f] = centre + normal * (std::fabs(half.dot(normal)) + 3.0f);
    }
    return true;
}

}  // namespace

bool AxisMoveTool::hitHandle(const UserInputEvent& event, V3D::Vector3& handle, NormalId& face) const {
    V3D::Vector3 handles[6];
    if (!handlesOf(getWorkspace(), handles))
        return false;
    const V3D::Ray ray = getUnitMouseRay(event);
    // The first match in face order wins, even if a later handle is nearer to the camera.
    for (int f = 0; f < 6; ++f)
        if (ResizeTool::rayMeetsHandle(ray, handles[f])) {
            handle = handles[f];
            face = static_cast<NormalId>(f);
            return true;
        }
    return false;
}

MouseCommand* AxisMoveTool::onMouseDown(const UserInputEvent& event) {
    V3D::Vector3 handle;
    NormalId face = FaceNone;
    if (!hitHandle(event, handle, face))
        return ArrowTool::onMouseDown(event);
    downX = event.x;
    downY = event.y;
    // The axis starts at the snapped handle, not at the point the mouse hit, so lastPoint and the
    // later snapped points share one grid.
    lastPoint = Math::toGrid(handle, Math::axisMoveGrid());
    axis = V3D::Ray::fromOriginAndDirection(lastPoint, unitVectorOf(face));
    capture();
    return this;
}

void AxisMoveTool::onMouseMove(const UserInputEvent& event) {
    // Must come first: it refreshes overDraggable, from which the arrow's cursor name is taken
    // below.
    ArrowTool::onMouseMove(event);
    V3D::Vector3 handle;
    NormalId face = FaceNone;
    // Capture is tested before the handles, so the drag cursor stays while the pointer strays from
    // the handle.
    if (isCaptured())
        cursorName = "DragCursor";
    else if (hitHandle(event, handle, face))
        cursorName = "ResizeCursor";
    else
        cursorName = ArrowTool::getCursorName();
}

void AxisMoveTool::onMouseDrag(const UserInputEvent& event) {
    if (!moving) {
        const float dx = static_cast<float>(event.x - downX);
        const float dy = static_cast<float>(event.y - downY);
        // Keeps a slightly shaky click from moving anything: an offset of (3, 2) is about 3.6 and
        // is ignored, while (3, 3) is about 4.2 and starts the move. The event that starts it only
        // prepares the group; motion begins with the next one.
        if (std::sqrt(dx * dx + dy * dy) <= 4.0f)
            return;
        mover = std::make_unique<PartGroupMover>(nullptr, selectedInstances(getWorkspace()), getWorkspace());
        mover->startDragging();
        mover->alignToGrid();
        moving = true;
        return;
    }
    if (!mover || !mover->hasLiveParts())
        return;
    const V3D::Ray ray = getUnitMouseRay(event);
    const V3D::Vector3& d1 = axis.direction;
    const V3D::Vector3& d2 = ray.direction;
    const float m = d1.dot(d2);
    V3D::Vector3 p = axis.origin;
    // Finds the point on the axis closest to the mouse ray; the formula relies on both directions
    // having unit length. With the axis along x from the origin and a ray from (0, 0, 10) along
    // (0.6, 0, -0.8), m is 0.6 and the distance is (0 + 0.6 * 8) / 0.64 = 7.5. For nearly parallel
    // lines the divisor approaches zero, so p stays at the axis origin.
    if (1.0f - m * m > 0.00001f) {
        const V3D::Vector3 w = ray.origin - axis.origin;
        p = axis.origin + d1 * ((w.dot(d1) - m * w.dot(d2)) / (1.0f - m * m));
    }
    p = Math::toGrid(p, Math::axisMoveGrid());
    const V3D::Vector3 delta = Math::toGrid(p - lastPoint, Math::axisMoveGrid());
    if (delta == V3D::Vector3(0, 0, 0))
        return;
    mover->continueDragging();
    const V3D::Vector3 moved = mover->moveCollisionFree(delta);
    // Advances by the distance really moved, not the one asked for. If 5 was wanted and 2 was
    // possible, the next event still asks for the remaining 3.
    if (moved != V3D::Vector3(0, 0, 0))
        lastPoint = Math::toGrid(lastPoint + moved, Math::axisMoveGrid());
}

MouseCommand* AxisMoveTool::onMouseUp(const UserInputEvent& event) {
    // A press that never passed the threshold has no mover and requests no waypoint. Otherwise the
    // move is finished before the waypoint is requested.
    if (moving) {
        mover->finishDragging();
        mover.reset();
        moving = false;
        ChangeHistoryService::requestWaypoint(getName().c_str(), getWorkspace());
    }
    releaseCapture();
    return nullptr;
}

void AxisMoveTool::render2d(Adorn* adorn) {
    V3D::Vector3 centre;
    V3D::Vector3 size;
    // The frame has only a position and no rotation, so the handles stay on the world axes however
    // the parts are turned.
    if (extentsOf(getWorkspace(), centre, size))
        DrawAdorn::dragHandles2d(size, V3D::CoordinateFrame(centre), getViewCamera(), adorn,
                                 V3D::Color3(1.0f, 0.5f, 0.0f));
}

void AxisMoveTool::render3dAdorn(Adorn* adorn) {
    V3D::Vector3 centre;
    V3D::Vector3 size;
    if (extentsOf(getWorkspace(), centre, size))
        DrawAdorn::dragHandles3d(size, V3D::CoordinateFrame(centre), adorn, DrawAdorn::MOVE_HANDLES,
                                 getViewCamera().getCoordinateFrame().translation);
}

}  // namespace VNT
