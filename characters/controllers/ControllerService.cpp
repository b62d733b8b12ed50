/*
 * Maps a controller type to a controller object. The keyboard and null controllers are built with
 * the service and handed out again on later calls, while the other types get a new object per
 * call, with its own state.
 */
#include "characters/controllers/ControllerService.h"

#include "characters/controllers/AIChaseController.h"
#include "characters/controllers/AIFleeController.h"
#include "characters/controllers/KeyboardPrimaryController.h"
#include "characters/controllers/KeyboardSecondaryController.h"
#include "characters/controllers/PlayerController.h"

namespace VNT {

const char sControllerService[] = "ControllerService";

void ControllerService::registerClass() {
    classDescriptor();
    creator();
}

ControllerService::ControllerService()
    : keyboardPrimary(std::make_shared<KeyboardPrimaryController>(this)),
      keyboardSecondary(std::make_shared<KeyboardSecondaryController>(this)),
      nullController(std::make_shared<NullController>()) {
    setName("ControllerService");
}

// The keyboard controllers hold a plain pointer to this service and may outlive it; detaching
// makes their getUserInput return null instead of following a dead pointer.
ControllerService::~ControllerService() {
    keyboardPrimary->detachService();
    keyboardSecondary->detachService();
}

std::shared_ptr<Controller> ControllerService::getController(Controller::ControllerType type, Instance* instance) {
    switch (type) {
    case Controller::Player:
        // The player controller stores the service weakly, so it does not keep the service alive.
        return std::make_shared<PlayerController>(instance,
                                                  std::static_pointer_cast<ControllerService>(shared_from(this)));
    case Controller::KeyboardRight: return keyboardPrimary;
    case Controller::KeyboardLeft: return keyboardSecondary;
    case Controller::Chase: return std::make_shared<AIChaseController>(instance);
    case Controller::Flee: return std::make_shared<AIFleeController>(instance);
    // An unlisted type gets a real object, so callers such as AIController::think can use the
    // result without a null test.
    default: return nullController;
    }
}

}  // namespace VNT
