/*
 * Regroups instances by changing their parents. Grouping gathers the selection under a new model
 * in the workspace and can roll back; ungrouping promotes the children of each selected model and
 * then detaches the emptied model. Both work from copied lists, because moving instances can
 * change the selection, and both leave the moved instances or their model selected.
 */
#include "editing/verbs/GroupVerbs.h"

#include "core/Name.h"
#include "editing/verbs/EditSteps.h"
#include "world/model/DataModel.h"
#include "world/model/FilteredSelection.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <utility>
#include <vector>

namespace VNT {

GroupSelectionVerb::GroupSelectionVerb(DataModel* dataModel) : EditSelectionVerb("Group", dataModel) {}

bool GroupSelectionVerb::isEnabled() const {
    Selection* s = selection.get();
    return s && s->getItems()->size() >= 2;
}

void GroupSelectionVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    Selection* s = selection.get();
    if (!s)
        return;
    const Instances snapshot(*s->getItems());
    auto model = Creatable<Instance>::createInstance<ModelInstance>();
    model->setParent(workspace.get());
    // Where each moved instance came from, to put it back on a failure.
    std::vector<std::pair<std::shared_ptr<Instance>, std::shared_ptr<Instance>>> moved;
    try {
        for (const auto& instance : snapshot) {
            // Read before the move, since setParent replaces it; the shared pointer also keeps the
            // old parent alive for a rollback.
            std::shared_ptr<Instance> from = shared_from(instance->getParent());
            instance->setParent(model.get());
            // Recorded only after the move succeeded, so the instance that threw is not in the
            // list.
            moved.emplace_back(instance, from);
        }
    } catch (...) {
        // Undoes the last move first. If A and then its child B were moved, B goes back under A
        // before A returns to its own parent. The new model leaves the workspace last, when it is
        // empty again.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            it->first->setParent(it->second.get());
        model->setParent(nullptr);
        throw;
    }
    s->setSelection(model.get());
    EditSteps::playSound(dataModel, EditSteps::Ping);
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

UngroupSelectionVerb::UngroupSelectionVerb(DataModel* dataModel) : EditSelectionVerb("UnGroup", dataModel) {}

bool UngroupSelectionVerb::isEnabled() const {
    if (!EditSelectionVerb::isEnabled())
        return false;
    auto* models = FilteredSelection<ModelInstance>::find(dataModel);
    if (!models)
        return false;
    for (ModelInstance* model : models->getItems())
        if (model->numChildren() > 0)
            return true;
    return false;
}

void UngroupSelectionVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    // Shared pointers keep the models alive once they are detached, and the separate list is
    // unaffected when the filtered selection changes.
    std::vector<std::shared_ptr<Instance>> models;
    if (auto* filter = FilteredSelection<ModelInstance>::find(dataModel))
        for (ModelInstance* model : filter->getItems())
            models.push_back(shared_from(static_cast<Instance*>(model)));
    Instances children;
    bool dissolved = false;
    for (const auto& model : models) {
        auto list = model->getChildren();
        // A model without children is skipped and stays in the world.
        if (!list || list->empty())
            continue;
        // Copied before promoteChildren moves them away, because they form the new selection.
        children.insert(children.end(), list->begin(), list->end());
        model->promoteChildren();
        // Must follow promoteChildren, or the children would leave the world with their model.
        model->setParent(nullptr);
        dissolved = true;
    }
    // When no model was dissolved, the old selection stays and no sound plays.
    if (dissolved) {
        if (Selection* s = selection.get()) {
            s->clearSelection();
            for (const auto& child : children)
                s->addToSelection(child.get());
        }
        EditSteps::playSound(dataModel, EditSteps::Ping);
    }
    EditSteps::finishEdit(getName().c_str(), dataModel, dataState);
}

}  // namespace VNT
