// The controller service of a game (characters) hands controllers out.
#pragma once

#include "physics/Controller.h"

#include <memory>

namespace VNT {

class Instance;

// The controller service of a game hands out the controller of a type for
// an instance; found by its class name "ControllerService".
class IControllerService {
public:
    virtual std::shared_ptr<Controller> getController(Controller::ControllerType type, Instance* instance) = 0;

protected:
    ~IControllerService() = default;
};

}  // namespace VNT
