// The "controls" scene of vntprobe's ui family: a stand-alone tool bar in
// the classic look with a plain, a checked, a disabled and a split button
// and two stretched boxes (an edit and a combo box). A script clicks
// button 100, then presses button 101 and releases it outside.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   execute 100 10338 WM_COMMAND   (what the bar's owner received per button;
//   execute 101 none                "none" when nothing)
//   stretch +A +B                  (growth of the two stretched boxes)
//   checker 0,0=C 1,0=C            (the checker fill's first two pixels:
//                                   highlight or face)
// False (with the reason as the last fact) when the scene cannot be made.
bool runControlsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
