// Select all, and locking against selection: "CanNotSelect" locks the
// selected parts and clears the selection; "AllCanSelect" unlocks every part
// of the workspace.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"
#include "editing/verbs/RunStateVerb.h"

namespace VNT {

class SelectAllCommand : public RunStateVerb {
public:
    explicit SelectAllCommand(DataModel* dataModel);
    void doIt(IDataState* dataState) override;
};

class CanNotSelectCommand : public EditSelectionVerb {
public:
    explicit CanNotSelectCommand(DataModel* dataModel);
    void doIt(IDataState* dataState) override;
};

class AllCanSelectCommand : public RunStateVerb {
public:
    explicit AllCanSelectCommand(DataModel* dataModel);
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
