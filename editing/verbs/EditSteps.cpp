/*
 * Shared endings for editing verbs, a stock sound and the closing of an edit.
 */
#include "editing/verbs/EditSteps.h"

#include "core/IDataState.h"
#include "core/ServiceProvider.h"
#include "editing/ChangeHistoryService.h"
#include "world/sound/SoundService.h"

namespace VNT::EditSteps {

void playSound(const Instance* context, int id) {
    if (auto* sound = ServiceProvider::create<Soundscape::SoundService>(context))
        sound->playStockSound(id);
}

// Call it after the edit is made. The data state is dereferenced untested, so it must not be null.
void finishEdit(const char* waypoint, Instance* context, IDataState* dataState) {
    ChangeHistoryService::requestWaypoint(waypoint, context);
    dataState->setDirty(true);
}

}  // namespace VNT::EditSteps
