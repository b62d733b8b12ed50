/*
 * Turns a press, drag and release into a move of one part or of a group. createDragTool chooses
 * the tool and passes it the press, which stores the down position and takes the capture. The
 * first drag event beyond the threshold starts the mover and sets dragging; until then moves and
 * turns have no effect. Later events move the parts, and the release finishes the mover before it
 * requests the waypoint. The part may vanish during the drag, so livePrimary() is asked again
 * before each move.
 */
#include "editing/tools/DragTools.h"

#include "editing/ChangeHistoryService.h"
#include "editing/Grid.h"
#include "editing/Selection.h"
#include "V3D/GCamera.h"
#include "V3D/Math.h"
#include "V3D/Plane.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <cmath>

namespace VNT {

namespace {

const std::int32_t kKeyR = 114;
const std::int32_t kKeyT = 116;
const float kQuarterTurn = 1.57079633f;

// A quarter turn about world y: rows (0, 0, 1), (0, 1, 0), (-1, 0, 0).
const V3D::Matrix3 kTurnY(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
// A quarter turn about z: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
const V3D::Matrix3 kTurnZ(0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);

// Measures the straight line from the press, not each axis: 3 pixels across and 4 down give 5 and
// start a drag, while exactly 4 pixels do not.
bool beyondThreshold(float downX, float downY, const UserInputEvent& event) {
    const float dx = static_cast<float>(event.x) - downX;
    const float dy = static_cast<float>(event.y) - downY;
    return std::sqrt(dx * dx + dy * dy) > kDragThreshold;
}

std::vector<std::weak_ptr<PartInstance>> single(const std::shared_ptr<PartInstance>& part) { return {part}; }

}  // namespace

// Part drag.

PartDragTool::PartDragTool(const std::shared_ptr<PartInstance>& part, const V3D::Vector3& grabPoint,
                           Workspace* workspace, const std::shared_ptr<Instance>& clicked)
    : MouseCommand(workspace),
      mover(part, single(part), workspace),
      part(part),
      clicked(clicked),
      grabPoint(grabPoint) {}

MouseCommand* PartDragTool::onMouseDown(const UserInputEvent& event) {
    downX = event.x;
    downY = event.y;
    capture();
    return this;
}

void PartDragTool::onMouseDrag(const UserInputEvent& event) {
    // The distance is taken from the press each time, so a pointer that comes back within the
    // threshold lands in onMouseMove. A drag already begun goes on there, because dragging stays
    // set.
    if (beyondThreshold(downX, downY, event))
        onMouseDelta(event);
    else
        onMouseMove(event);
}

void PartDragTool::onMouseDelta(const UserInputEvent& event) {
    // Runs once per drag. The dragger is given the part and the grab point before onMouseMove
    // below uses it, so this same event already moves the part.
    if (!dragging && mover.livePrimary()) {
        dragging = true;
        mover.startDragging();
        dragger.startDragging(getWorkspace(), part.lock(), grabPoint);
    }
    onMouseMove(event);
}

void PartDragTool::onMouseMove(const UserInputEvent& event) {
    if (!isCaptured() || !dragging || !mover.livePrimary())
        return;
    mover.continueDragging();
    dragger.drag(getUnitMouseRay(event));
}

MouseCommand* PartDragTool::onKeyDown(const UserInputEvent& event) {
    PartInstance* held = mover.livePrimary();
    // A part that is gone ends the tool with null; a key pressed before the drag has begun is
    // ignored and the tool stays.
    if (!held)
        return nullptr;
    if (!dragging)
        return this;
    V3D::CoordinateFrame frame = held->getCoordinateFrame();
    if (event.key == kKeyR) {
        // Multiplying from the left turns the part about the world's y axis, whatever its own
        // orientation; the translation is kept, so it turns in place.
        frame.rotation = kTurnY * frame.rotation;
        held->setCoordinateFrame(frame);
    } else if (event.key == kKeyT) {
        // T tips the part about whichever of its own axes lies nearest the camera's right, so the
        // turn follows the view. Faces 0 to 2 are the positive axes and 3 to 5 the negative: face
        // 4 gives column 1 (4 % 3) with sign -1.
        const V3D::Vector3 right = getViewCamera().getCoordinateFrame().rotation.getColumn(0);
        const NormalId face = Math::closestObjectNormalId(right, frame.rotation);
        const float sign = static_cast<int>(face) < 3 ? 1.0f : -1.0f;
        const V3D::Vector3 axis = frame.rotation.getColumn(static_cast<int>(face) % 3) * sign;
        frame.rotation = V3D::Matrix3::fromAxisAngle(axis, kQuarterTurn) * frame.rotation;
        // Removes the rounding error of the product, which would otherwise build up over repeated
        // turns.
        frame.rotation.orthonormalize();
        held->setCoordinateFrame(frame);
    }
    return this;
}

MouseCommand* PartDragTool::onMouseUp(const UserInputEvent& event) {
    if (dragging) {
        // One last move with the release position, so the part ends where the button went up. The
        // mover is finished even when the part is gone.
        if (mover.livePrimary())
            dragger.drag(getUnitMouseRay(event));
        mover.finishDragging();
        dragging = false;
        ChangeHistoryService::requestWaypoint(getName().c_str(), getWorkspace());
    } else if (clicked) {
        // The pointer never started a drag, so this was a plain click: the clicked instance
        // replaces the selection. With a null clicked the selection stays as it was.
        if (Selection* selection = ServiceProvider::create<Selection>(getWorkspace())) {
            selection->clearSelection();
            selection->addToSelection(clicked.get());
        }
    }
    releaseCapture();
    return nullptr;
}

void PartDragTool::render3dAdorn(Adorn* adorn) {
    if (PartInstance* held = mover.livePrimary())
        held->render3dSelect(adorn, 0);
}

// Group drag.

GroupDragTool::GroupDragTool(const std::shared_ptr<PartInstance>& picked, const V3D::Vector3& hitPoint,
                             const std::vector<std::weak_ptr<PartInstance>>& parts, Workspace* workspace)
    : MouseCommand(workspace), mover(picked, parts, workspace) {}

MouseCommand* GroupDragTool::onMouseDown(const UserInputEvent& event) {
    downX = event.x;
    downY = event.y;
    capture();
    return this;
}

void GroupDragTool::onMouseDrag(const UserInputEvent& event) {
    // lastPoint is set when the drag starts, after the group is aligned, so the first move is
    // measured from here and not from the world origin.
    if (!dragging && beyondThreshold(downX, downY, event)) {
        dragging = true;
        mover.startDragging();
        mover.alignToGrid();
        lastPoint = mover.mousePointOnSurface(getUnitMouseRay(event));
    }
    onMouseMove(event);
}

void GroupDragTool::onMouseMove(const UserInputEvent& event) {
    if (!isCaptured() || !dragging || !mover.livePrimary())
        return;
    // Nothing moves while the pointer looks above the horizon.
    V3D::Vector3 ground;
    // Returning here leaves lastPoint unchanged, so the next event whose ray meets the plane y = 0
    // covers the whole distance since the last move.
    if (!Math::intersectRayPlane(getSearchRay(event), V3D::Plane(V3D::Vector3(0.0f, 1.0f, 0.0f), V3D::Vector3()),
                                 ground))
        return;
    const V3D::Vector3 p = mover.mousePointOnSurface(getUnitMouseRay(event));
    mover.continueDragging();
    const V3D::Vector3 snapped = Math::snapToGrid(p);
    // lastPoint begins as an unsnapped surface point, so the first difference need not be a whole
    // grid step; snapping the difference too keeps the group's move on the grid.
    const V3D::Vector3 delta = Math::snapToGrid(snapped - lastPoint);
    lastPoint = snapped;
    mover.moveAndSettle(delta);
}

MouseCommand* GroupDragTool::onKeyDown(const UserInputEvent& event) {
    if (!dragging)
        return nullptr;
    if (event.key == kKeyR)
        mover.rotateGroup(kTurnY);
    else if (event.key == kKeyT)
        mover.rotateGroup(kTurnZ);
    return this;
}

MouseCommand* GroupDragTool::onMouseUp(const UserInputEvent& event) {
    // The release position is not applied: the group stays where the last move left it. A release
    // without a drag changes no selection.
    if (dragging) {
        mover.finishDragging();
        dragging = false;
        ChangeHistoryService::requestWaypoint(getName().c_str(), getWorkspace());
    }
    releaseCapture();
    return nullptr;
}

MouseCommand* createDragTool(const std::shared_ptr<PartInstance>& picked, const V3D::Vector3& hitPoint,
                             const std::vector<Instance*>& instances, const UserInputEvent& event, Workspace* workspace,
                             const std::shared_ptr<Instance>& clicked) {
    std::vector<std::shared_ptr<PartInstance>> parts;
    for (Instance* instance : instances)
        if (instance)
            collectParts(instance, parts);
    MouseCommand* tool = nullptr;
    // The choice rests on the parts found inside the instances, so a model holding a single part
    // gets the part tool. That tool drags picked, not the collected entry, so the caller must pass
    // the same part. No parts at all lead to the group tool with an empty list.
    if (parts.size() == 1) {
        tool = new PartDragTool(picked, hitPoint, workspace, clicked);
    } else {
        std::vector<std::weak_ptr<PartInstance>> weak(parts.begin(), parts.end());
        tool = new GroupDragTool(picked, hitPoint, weak, workspace);
    }
    return tool->onMouseDown(event);
}

}  // namespace VNT
