// The "grid" scene of vntprobe's ui family: a property grid with the
// category "Appearance" (Name text, Visible true/false, Shape one of
// Ball/Block/Cylinder, Color, Transparency number) and "Behaviour"
// (Anchored true/false), its sort toolbar shown and the verbs "Reset" and
// "Help". The script clicks Shape, presses F4, Down and Enter, then clicks
// the toolbar's "Alphabetical" button. Facts, one per line:
//   notify 2 5 11 12 3 value=Block   (the codes the owner heard, Shape's value)
//   alpha Anchored Color ...          (the rows after "Alphabetical")
//   help-split y10=45                 (the help splitter dragged to y 10 stops at 45)
//   escape-keeps 58                   (Escape during a drag keeps the help height)
//   update-kept expanded selected top (a refill inside an update context keeps them)
//   color-text 300;-1;12=255,0,12     (a colour typed into Color's edit)
// `height` is the grid's height in pixels (120 to 2000).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

bool runGridScene(int height, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
