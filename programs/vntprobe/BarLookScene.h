// The "bar-look" scene of vntprobe's ui family: a frame with a menu bar,
// two tool bars docked at the top and one floating, drawn in the command
// bars' theme given by --theme, with the menu bar's first menu and its
// submenu open.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   theme N                (the theme number the paint manager answers)
//   look CLASS             (flat, gradient, neutral or classic: the look
//                           class the number made)
//   submenu open|closed    (the submenu showed over its menu)
//   menu-edge joined|framed (the open menu's top row under its button
//                           differs from its frame beside the button)
//   face-top RRGGBB        (the top row inside the docked tool bar)
// False (with the reason as the last fact) when the scene cannot be made.
bool runBarLookScene(int theme, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
