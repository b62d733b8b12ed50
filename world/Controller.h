// What the world adds to the kernel's controllers: the colour in which a
// controller type is shown, which inputs need a controller, and the
// controller service (characters) that hands controllers out.
#pragma once

#include "V3D/Color3.h"
#include "physics/Controller.h"

#include <memory>

namespace VNT {

class Instance;

// The colour in which parts show the controller type that drives them.
V3D::Color3 controllerTypeColor(Controller::ControllerType type);

// NoInput, Constant and Sin need no controller; every other input does.
inline bool takesControllerInput(Controller::InputType input) {
    return input != Controller::NoInput && input != Controller::Constant && input != Controller::Sin;
}

// The controller service of a game hands out the controller of a type for
// an instance; found by its class name "ControllerService".
class IControllerService {
public:
    virtual std::shared_ptr<Controller> getController(Controller::ControllerType type, Instance* instance) = 0;

protected:
    ~IControllerService() = default;
};

}  // namespace VNT
