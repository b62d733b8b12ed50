/*
 * Drives a game's run state and keeps the serialized text that Reset rebuilds it from. The three
 * can... tests tell which operations apply, but run, pause and reset do not call them. The copy
 * belongs to this object, while the reset observer is shared by the process.
 */
#include "studio/frame/DocumentRunControl.h"

#include "core/ServiceProvider.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "editing/ChangeHistoryService.h"
#include "network/players/Players.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include <sstream>
#include <utility>

namespace VNT {

namespace {

RunService* runServiceOf(DataModel& dataModel) { return dataModel.ServiceProvider::create<RunService>(); }

DocumentRunControl::ResetObserver& resetObserver() {
    static DocumentRunControl::ResetObserver observer;
    return observer;
}

}  // namespace

bool DocumentRunControl::canRun(DataModel& dataModel) {
    RunService* run = runServiceOf(dataModel);
    // A paused game passes too, since Run also resumes.
    return run && !Network::Players::clientIsPresent(&dataModel) && run->getRunState() != RS_RUNNING;
}

bool DocumentRunControl::canPause(DataModel& dataModel) {
    RunService* run = runServiceOf(dataModel);
    return run && run->getRunState() == RS_RUNNING;
}

bool DocumentRunControl::canReset(DataModel& dataModel) {
    RunService* run = runServiceOf(dataModel);
    return run && run->getRunState() != RS_STOPPED && !Network::Players::findLocalPlayerOf(&dataModel);
}

void DocumentRunControl::run(DataModel& dataModel) {
    RunService* run = runServiceOf(dataModel);
    if (!run)
        return;
    // A paused game keeps its older copy: after run, pause, run and reset, the game is back where
    // it stood before the first run.
    if (run->getRunState() == RS_STOPPED) {
        std::ostringstream text;
        {
            // The inner block ends the writer before the text is read, so nothing it does on
            // destruction can be missed.
            TextXmlWriter writer(text);
            SerializerV2::writeChildren(dataModel, writer);
        }
        snapshot = std::make_unique<std::string>(text.str());
    }
    run->setRunState(RS_RUNNING);
}

void DocumentRunControl::pause(DataModel& dataModel) {
    if (RunService* run = runServiceOf(dataModel))
        run->setRunState(RS_PAUSED);
}

void DocumentRunControl::reset(DataModel& dataModel) {
    RunService* run = runServiceOf(dataModel);
    if (!run || run->getRunState() == RS_STOPPED)
        return;
    run->setRunState(RS_STOPPED);
    // Told while the old instances still exist, as clearContent comes next.
    if (resetObserver())
        resetObserver()(dataModel, false);
    dataModel.clearContent();
    // Moved out before loading, so the copy is gone from this object even if the load throws.
    // Without a copy the game stays empty.
    std::unique_ptr<std::string> copy = std::move(snapshot);
    if (copy) {
        std::istringstream in(*copy);
        SerializerV2().loadXML(in, &dataModel);
    }
    // The place as it was before the run is where the builder's history
    // starts again: the reloaded instances are its base, not an edit that
    // the first Undo after the reset would take away with the builder's
    // own first change.
    if (auto* history = dataModel.ServiceProvider::find<ChangeHistoryService>())
        history->resetToBase();
    if (resetObserver())
        resetObserver()(dataModel, true);
}

void DocumentRunControl::setResetObserver(ResetObserver observer) { resetObserver() = std::move(observer); }

}  // namespace VNT
