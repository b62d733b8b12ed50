/*
 * Moves the game between running, paused and stopped by setting the run service's state. Every
 * doIt checks permissions first, then does nothing if the model yields no run service. The
 * isEnabled tests are separate: doIt does not repeat them.
 */
#include "editing/verbs/RunCommands.h"

#include "network/players/Players.h"
#include "world/model/DataModel.h"

namespace VNT {

RunCommand::RunCommand(DataModel* dataModel) : RunStateVerb("Run", dataModel) {}

bool RunCommand::isEnabled() const {
    // Paused passes as well as stopped, so this verb also resumes a paused game.
    RunService* run = runService.get();
    return run && !Network::Players::clientIsPresent(dataModel) && run->getRunState() != RS_RUNNING;
}

void RunCommand::doIt(IDataState*) {
    checkPermissions(dataModel);
    if (RunService* run = runService.get())
        run->setRunState(RS_RUNNING);
}

StopCommand::StopCommand(DataModel* dataModel) : RunStateVerb("Stop", dataModel) {}

bool StopCommand::isEnabled() const {
    RunService* run = runService.get();
    // A paused game fails this test, so pausing twice is not offered.
    return run && run->getRunState() == RS_RUNNING;
}

void StopCommand::doIt(IDataState*) {
    checkPermissions(dataModel);
    if (RunService* run = runService.get())
        run->setRunState(RS_PAUSED);
}

ResetCommand::ResetCommand(DataModel* dataModel) : RunStateVerb("Reset", dataModel) {}

bool ResetCommand::isEnabled() const {
    RunService* run = runService.get();
    return run && run->getRunState() != RS_STOPPED && !Network::Players::findLocalPlayerOf(dataModel);
}

void ResetCommand::doIt(IDataState*) {
    checkPermissions(dataModel);
    if (RunService* run = runService.get())
        run->setRunState(RS_STOPPED);
}

}  // namespace VNT
