// Group and ungroup: the selection moves into a new model, or selected
// models hand their children to their parents and go away.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"

namespace VNT {

class GroupSelectionVerb : public EditSelectionVerb {
public:
    explicit GroupSelectionVerb(DataModel* dataModel);

    // At least two instances selected.
    bool isEnabled() const override;
    // A failed move (an instance that cannot go into the model) puts back
    // what was already moved, removes the new model and rethrows.
    void doIt(IDataState* dataState) override;
};

class UngroupSelectionVerb : public EditSelectionVerb {
public:
    explicit UngroupSelectionVerb(DataModel* dataModel);

    // Some selected model has a child.
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
