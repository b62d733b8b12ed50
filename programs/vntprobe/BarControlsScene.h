// The "bar-controls" scene of vntprobe's ui family: a frame with command
// bars and a tool bar holding an edit box with a hint and one with spin
// buttons.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   spin 7=8 held27=60   (Up in a focused spin box holding "7"; one step of
//                         a spin button held more than 5 seconds from "27")
//   hint Search ""       (what an empty box shows, and its user text)
// False (with the reason as the last fact) when the scene cannot be made.
bool runBarControlsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
