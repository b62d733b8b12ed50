/*
 * Turns draw and selection notifications into frame requests on the run service, for exactly as
 * long as the object lives. The destructor undoes the constructor's two registrations on the same
 * held objects.
 */
#include "programs/vnthost/host/FrameRequests.h"

#include "core/ServiceProvider.h"
#include "editing/Selection.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

namespace VNT {

FrameRequests::FrameRequests(DataModel& game) {
    Selection* service = ServiceProvider::create<Selection>(&game);
    // Held, so that listening ends on the same objects whatever the game
    // does to its children meanwhile.
    workspace = std::static_pointer_cast<Workspace>(shared_from(game.getWorkspace()));
    // Shared ownership through the Instance keeps the raw ISelection pointer below valid until the
    // destructor has used it.
    selection = shared_from(service);
    selectionEvents = service;
    // A game without a run service leaves this null, and both handlers then ignore their events.
    if (RunService* service = game.getRunService())
        run = std::static_pointer_cast<RunService>(shared_from(service));
    workspace->addListener(static_cast<Listener<Workspace, DrawChanged>*>(this));
    service->addListener(static_cast<Listener<ISelection, SelectionChanged>*>(this));
}

FrameRequests::~FrameRequests() {
    selectionEvents->Notifier<ISelection, SelectionChanged>::removeListener(this);
    workspace->removeListener(static_cast<Listener<Workspace, DrawChanged>*>(this));
}

void FrameRequests::onEvent(Workspace*, const DrawChanged&) {
    if (run)
        run->requestFrame();
}

void FrameRequests::onEvent(ISelection*, const SelectionChanged&) {
    if (run)
        run->requestFrame();
}

}  // namespace VNT
