/*
 * Maps a controller type to a fixed colour; a type without a case of its own gets the grey of the
 * default branch, so a new one needs a case to stand out.
 */
#include "world/parts/ControllerType.h"

namespace VNT {

V3D::Color3 controllerTypeColor(Controller::ControllerType type) {
    switch (type) {
    case Controller::KeyboardRight: return V3D::Color3(0.0f, 0.0f, 1.0f);
    case Controller::KeyboardLeft: return V3D::Color3(1.0f, 0.0f, 0.0f);
    case Controller::Chase: return V3D::Color3(1.0f, 1.0f, 0.0f);
    case Controller::Flee: return V3D::Color3(0.0f, 0.0f, 0.0f);
    case Controller::Player: return V3D::Color3(0.7f, 0.0f, 1.0f);
    default: return V3D::Color3(0.7f, 0.7f, 0.7f);
    }
}

}  // namespace VNT
