/*
 * Selects the workspace's children, or switches the lock on whole subtrees. Both locking verbs end
 * in EditSteps::finishEdit, even when there was no selection or workspace to work on; selecting
 * all skips that step.
 */
#include "editing/verbs/SelectVerbs.h"

#include "core/Name.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

namespace VNT {

SelectAllCommand::SelectAllCommand(DataModel* dataModel) : RunStateVerb("SelectAll", dataModel) {}

void SelectAllCommand::doIt(IDataState*) {
    checkPermissions(dataModel);
    if (Workspace* workspace = dataModel->getWorkspace())
        workspace->selectAllChildren();
}

CanNotSelectCommand::CanNotSelectCommand(DataModel* dataModel) : EditSelectionVerb("CanNotSelect", dataModel) {}

void CanNotSelectCommand::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    if (Selection* s = selection.get()) {
        // The loop walks a copy, so it stays valid even if locking a part alters the live
        // selection list.
        const Instances snapshot(*s->getItems());
        for (const auto& instance : snapshot)
            PartInstance::setLockedInSubtree(instance.get(), true);
        // Comes after the loop; without it the parts just locked would stay selected.
        s->clearSelection();
    }
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

AllCanSelectCommand::AllCanSelectCommand(DataModel* dataModel) : RunStateVerb("AllCanSelect", dataModel) {}

void AllCanSelectCommand::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    if (Workspace* workspace = dataModel->getWorkspace())
        PartInstance::setLockedInSubtree(workspace, false);
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

}  // namespace VNT
