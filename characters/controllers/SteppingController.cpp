#include "characters/controllers/SteppingController.h"

#include "core/ServiceProvider.h"
#include "world/parts/PVInstance.h"

namespace VNT {

SteppingController::SteppingController(Instance* instance)
    : controlled(std::dynamic_pointer_cast<PVInstance>(shared_from(instance))) {
    if (!instance)
        return;
    if (RunService* service = ServiceProvider::create<RunService>(instance)) {
        runService = std::static_pointer_cast<RunService>(shared_from(service));
        service->Notifier<RunService, Heartbeat>::addListener(this);
    }
}

SteppingController::~SteppingController() {
    // A run service already gone took its listener list with it.
    if (std::shared_ptr<RunService> service = runService.lock())
        service->Notifier<RunService, Heartbeat>::removeListener(this);
}

void SteppingController::onEvent(RunService*, const Heartbeat& event) {
    // What a step sets off (a script answering a changed property) may drop
    // the last reference to this controller; it lives until the step ends.
    const std::shared_ptr<SteppingController> keepAlive = weak_from_this().lock();
    onHeartbeat(event.gameTime, event.step);
}

}  // namespace VNT
