// Run, stop (pause) and reset the game of the document.
#pragma once

#include "editing/verbs/RunStateVerb.h"

namespace VNT {

// Enabled without a network client while the game is not running.
class RunCommand : public RunStateVerb {
public:
    explicit RunCommand(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

// Pauses a running game.
class StopCommand : public RunStateVerb {
public:
    explicit StopCommand(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

// Stops a running or paused game (the game time goes back to zero); not
// while a local player is in the game.
class ResetCommand : public RunStateVerb {
public:
    explicit ResetCommand(DataModel* dataModel);
    bool isEnabled() const override;
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
