/*
 * Toggles a keyboard controller on the selected positioned instances. Each command passes its own
 * kind to setController, which decides between setting and clearing for the whole group, and doIt
 * then closes the edit with a waypoint.
 */
#include "editing/verbs/ControllerCommands.h"

#include "core/Name.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/DataModel.h"
#include "world/model/FilteredSelection.h"
#include "world/parts/PVInstance.h"

#include <algorithm>
#include <vector>

namespace VNT {

namespace {

std::vector<PVInstance*> positionedSelection(DataModel* dataModel) {
    if (auto* filter = FilteredSelection<PVInstance>::find(dataModel))
        return filter->getItems();
    return {};
}

}  // namespace

ControllerCommand::ControllerCommand(const char* name, DataModel* dataModel, Controller::ControllerType kind)
    : EditSelectionVerb(name, dataModel), kind(kind) {}

// Asks the general selection first, then needs just one controllable positioned instance;
// setController still writes to all the positioned ones.
bool ControllerCommand::isEnabled() const {
    if (!EditSelectionVerb::isEnabled())
        return false;
    const std::vector<PVInstance*> list = positionedSelection(dataModel);
    return std::any_of(list.begin(), list.end(), [](PVInstance* item) { return item->isControllable(); });
}

void ControllerCommand::setController(Controller::ControllerType type) {
    const std::vector<PVInstance*> list = positionedSelection(dataModel);
    // Decided before the loop changes anything, so the whole group gets one answer. With
    // KeyboardRight asked for and instances on KeyboardRight and None, anyOther is true and both
    // get KeyboardRight; a second run finds no other kind and sets both to None.
    const bool anyOther =
        std::any_of(list.begin(), list.end(), [&](PVInstance* item) { return item->getControllerType() != type; });
    for (PVInstance* item : list)
        item->setControllerType(anyOther ? type : Controller::None);
}

void ControllerCommand::doIt(IDataState* dataState) {
    setController(kind);
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

PrimaryControllerCommand::PrimaryControllerCommand(DataModel* dataModel)
    : ControllerCommand("Controller1", dataModel, Controller::KeyboardRight) {}

SecondaryControllerCommand::SecondaryControllerCommand(DataModel* dataModel)
    : ControllerCommand("Controller2", dataModel, Controller::KeyboardLeft) {}

}  // namespace VNT
