/*
 * Moves or turns the selected positioned instances as one group, with a PartGroupMover built for
 * each edit. The verbs check permissions, pass an offset or a matrix to moveGroup or rotateGroup,
 * then play a sound, raise a redraw and close with a waypoint. The up and down verbs stop early
 * when nothing positioned is selected.
 */
#include "editing/verbs/MoveSelectionVerbs.h"

#include "core/Name.h"
#include "editing/PartGroupMover.h"
#include "editing/verbs/EditSteps.h"
#include "world/camera/Camera.h"
#include "world/model/DataModel.h"
#include "world/model/FilteredSelection.h"
#include "world/model/Workspace.h"
#include "world/parts/PVInstance.h"

#include <cmath>
#include <vector>

namespace VNT {

namespace {

// Widens each item to Instance, the element type the mover's list takes. The pointers do not own
// the instances, so the list is built for each call and not kept.
std::vector<Instance*> positionedSelection(DataModel* dataModel) {
    std::vector<Instance*> list;
    if (auto* filter = FilteredSelection<PVInstance>::find(dataModel))
        for (PVInstance* item : filter->getItems())
            list.push_back(item);
    return list;
}

}  // namespace

V3D::Vector3 MoveSelectionVerb::moveGroup(const V3D::Vector3& offset) {
    const std::vector<Instance*> list = positionedSelection(dataModel);
    if (list.empty())
        return V3D::Vector3(0, 0, 0);
    // The change must lie between startDragging and finishDragging. The mover lives only for this
    // call, so each step is a complete drag.
    PartGroupMover mover(nullptr, list, workspace.get());
    mover.startDragging();
    const V3D::Vector3 applied = mover.moveAndLift(offset);
    mover.finishDragging();
    return applied;
}

// Returns false, without building a mover, when there is nothing to turn.
bool MoveSelectionVerb::rotateGroup(const V3D::Matrix3& rotation) {
    const std::vector<Instance*> list = positionedSelection(dataModel);
    if (list.empty())
        return false;
    PartGroupMover mover(nullptr, list, workspace.get());
    mover.startDragging();
    mover.rotateGroup(rotation);
    mover.finishDragging();
    return true;
}

void MoveSelectionVerb::raiseDrawChanged() const {
    if (workspace)
        workspace->raiseDrawChanged();
}

MoveUpSelectionVerb::MoveUpSelectionVerb(const std::string& name, DataModel* dataModel, float step)
    : MoveSelectionVerb(name, dataModel), step(step) {}

void MoveUpSelectionVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    if (positionedSelection(dataModel).empty())
        return;
    moveGroup(V3D::Vector3(0, step, 0));
    EditSteps::playSound(dataModel, EditSteps::Switch);
    raiseDrawChanged();
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

MoveUpPlateVerb::MoveUpPlateVerb(DataModel* dataModel) : MoveUpSelectionVerb("SelectionUpPlate", dataModel, 0.4f) {}

// One brick step equals three plate steps: 3 x 0.4 = 1.2.
MoveUpBrickVerb::MoveUpBrickVerb(DataModel* dataModel) : MoveUpSelectionVerb("SelectionUpBrick", dataModel, 1.2f) {}

MoveDownSelectionVerb::MoveDownSelectionVerb(DataModel* dataModel) : MoveSelectionVerb("SelectionDown", dataModel) {}

void MoveDownSelectionVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    if (positionedSelection(dataModel).empty())
        return;
    const V3D::Vector3 applied = moveGroup(V3D::Vector3(0, -1.2f, 0));
    // The sound follows the offset that moveGroup returned, not the 1.2 asked for: a y of exactly
    // 0 plays Bass, anything else Switch.
    EditSteps::playSound(dataModel, applied.y != 0 ? EditSteps::Switch : EditSteps::Bass);
    raiseDrawChanged();
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

void RotateAxisCommand::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    // The subclass supplies the matrix through getRotation, so a new rotation verb needs only that
    // override.
    if (rotateGroup(getRotation()))
        raiseDrawChanged();
    EditSteps::playSound(dataModel, EditSteps::Switch);
    raiseDrawChanged();
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

RotateSelectionVerb::RotateSelectionVerb(DataModel* dataModel) : RotateAxisCommand("SelectionRotate", dataModel) {}

// A quarter turn about the vertical axis: y is kept while x and z change places, one with its sign
// reversed.
V3D::Matrix3 RotateSelectionVerb::getRotation() const { return V3D::Matrix3(0, 0, 1, 0, 1, 0, -1, 0, 0); }

TiltSelectionVerb::TiltSelectionVerb(DataModel* dataModel) : RotateAxisCommand("SelectionTilt", dataModel) {}

V3D::Matrix3 TiltSelectionVerb::getRotation() const {
    // Stands in when there is no workspace or camera; it gives quadrant 0 below.
    V3D::Vector3 back(0, 0, 1);
    if (workspace)
        if (auto* camera = dynamic_cast<Camera*>(workspace->getCamera()))
            back = camera->getCoordinateFrame().rotation.getColumn(2);
    const float a = std::atan2(back.x, back.z);
    // Sorts the camera's heading into four quadrants centred on the axes. The constant 7.0685835
    // is a full turn plus an eighth: the eighth centres the quadrants, and the full turn keeps the
    // value positive, so % cannot go negative. The factor 0.15915495 is 1/(2 pi). Heading 0 gives
    // 4.5, floor 4, q 0; pi/2 gives 5.5 and q 1; -pi/2 gives 3.5 and q 3.
    const int q = static_cast<int>(std::floor((a + 7.0685835f) * 4.0f * 0.15915495f)) % 4;
    // Opposite quadrants tilt about the same axis in opposite directions: 0 and 2 about x, 1 and 3
    // about z. The tilt therefore follows the side the camera looks from.
    switch (q) {
    case 0: return V3D::Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0);
    case 1: return V3D::Matrix3(0, 1, 0, -1, 0, 0, 0, 0, 1);
    case 2: return V3D::Matrix3(1, 0, 0, 0, 0, 1, 0, -1, 0);
    default: return V3D::Matrix3(0, -1, 0, 1, 0, 0, 0, 0, 1);
    }
}

}  // namespace VNT
