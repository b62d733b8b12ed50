// Handing the selected positioned instances to a keyboard controller, or
// taking it away again when all of them already have it.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"
#include "physics/Controller.h"

namespace VNT {

class ControllerCommand : public EditSelectionVerb {
public:
    ControllerCommand(const char* name, DataModel* dataModel, Controller::ControllerType kind);

    // Something selected and some positioned instance controllable.
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;

    // Every positioned selected instance gets the kind, or None when all
    // already have it.
    void setController(Controller::ControllerType kind);

private:
    Controller::ControllerType kind;
};

class PrimaryControllerCommand : public ControllerCommand {
public:
    explicit PrimaryControllerCommand(DataModel* dataModel);
};

class SecondaryControllerCommand : public ControllerCommand {
public:
    explicit SecondaryControllerCommand(DataModel* dataModel);
};

}  // namespace VNT
