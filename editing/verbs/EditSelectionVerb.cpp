/*
 * Sets up what selection verbs share: a container to be entered in, the workspace, and a selection
 * service looked up through the data model.
 */
#include "editing/verbs/EditSelectionVerb.h"

#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

namespace VNT {

namespace {

VerbContainer* containerOf(DataModel* dataModel) { return dataModel; }

// Takes shared ownership at construction, so the workspace outlives the verb's use of it; a null
// data model gives a null workspace, which users must test.
std::shared_ptr<Workspace> workspaceOf(DataModel* dataModel) {
    return dataModel ? std::static_pointer_cast<Workspace>(shared_from(dataModel->getWorkspace())) : nullptr;
}

}  // namespace

EditSelectionVerb::EditSelectionVerb(const std::string& name, DataModel* dataModel)
    : EditSelectionVerb(containerOf(dataModel), name, dataModel) {}

EditSelectionVerb::EditSelectionVerb(VerbContainer* container, const std::string& name, DataModel* dataModel)
    : Verb(container, name), workspace(workspaceOf(dataModel)), selection(dataModel), dataModel(dataModel) {}

bool EditSelectionVerb::isEnabled() const {
    Selection* s = selection.get();
    return s && !s->getItems()->empty();
}

}  // namespace VNT
