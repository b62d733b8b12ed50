/*
 * Offers the join only for a hole and a motor feature, then hands the selected pair to
 * joinFeatures. The selection is read anew for the query and for the action.
 */
#include "editing/verbs/JoinCommand.h"

#include "core/ServiceProvider.h"
#include "editing/Selection.h"
#include "world/joints/Hole.h"
#include "world/joints/MotorFeature.h"
#include "world/joints/VelocityMotor.h"
#include "world/model/DataModel.h"

namespace VNT {

namespace {

// Null when there is no selection service, so both callers test the list before its size.
std::shared_ptr<const Instances> selectedOf(DataModel* dataModel) {
    Selection* selection = ServiceProvider::create<Selection>(dataModel);
    return selection ? selection->getItems() : nullptr;
}

}  // namespace

JoinCommand::JoinCommand(DataModel* dataModel) : Verb(dataModel, "JoinCommand"), dataModel(dataModel) {}

bool JoinCommand::isEnabled() const {
    auto items = selectedOf(dataModel);
    if (!items || items->size() != 2)
        return false;
    Instance* a = (*items)[0].get();
    Instance* b = (*items)[1].get();
    return (dynamic_cast<Hole*>(a) && dynamic_cast<MotorFeature*>(b)) ||
           (dynamic_cast<MotorFeature*>(a) && dynamic_cast<Hole*>(b));
}

void JoinCommand::doIt(IDataState*) {
    checkPermissions(dataModel);
    auto items = selectedOf(dataModel);
    // The pair is passed in selection order, so the hole may be either argument.
    if (items && items->size() == 2)
        joinFeatures(items->front().get(), items->back().get());
}

}  // namespace VNT
