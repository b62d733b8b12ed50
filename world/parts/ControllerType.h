// What the world adds to the kernel's controllers: the colour in which a
// controller type is shown and which inputs need a controller.
#pragma once

#include "physics/Controller.h"
#include "V3D/Color3.h"

namespace VNT {

// The colour in which parts show the controller type that drives them.
V3D::Color3 controllerTypeColor(Controller::ControllerType type);

// NoInput, Constant and Sin need no controller; every other input does.
inline bool takesControllerInput(Controller::InputType input) {
    return input != Controller::NoInput && input != Controller::Constant && input != Controller::Sin;
}

}  // namespace VNT
