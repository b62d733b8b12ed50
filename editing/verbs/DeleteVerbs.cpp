/*
 * Deletes by detaching: each selected instance that is not a service loses its parent, then the
 * page-turn sound plays and the edit is closed under the verb's own name. Both concrete verbs
 * share this path and differ only in that name.
 */
#include "editing/verbs/DeleteVerbs.h"

#include "core/Name.h"
#include "core/Service.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/DataModel.h"

namespace VNT {

DeleteBase::DeleteBase(const std::string& name, DataModel* dataModel) : EditSelectionVerb(name, dataModel) {}

DeleteBase::DeleteBase(VerbContainer* container, const std::string& name, DataModel* dataModel)
    : EditSelectionVerb(container, name, dataModel) {}

void DeleteBase::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    Selection* s = selection.get();
    if (!s)
        return;
    // Detaching removes each instance from the selection; work on a copy.
    const std::shared_ptr<const Instances> items = s->getItems();
    if (!items || items->empty())
        return;
    const Instances snapshot(*items);
    // An instance whose parent is also selected is detached from that parent too, so the two end
    // up separate. The snapshot's shared pointers keep each instance alive while the loop runs.
    for (const auto& instance : snapshot)
        if (!dynamic_cast<const Service*>(instance.get()))
            instance->setParent(nullptr);
    EditSteps::playSound(dataModel, EditSteps::PageTurn);
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

PlayDeleteSelectionVerb::PlayDeleteSelectionVerb(DataModel* dataModel) : DeleteBase("PlayDelete", dataModel) {}

DeleteSelectionVerb::DeleteSelectionVerb(DataModel* dataModel) : DeleteBase("Delete", dataModel) {}

}  // namespace VNT
