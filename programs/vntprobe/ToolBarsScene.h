// The "toolbars" scene of vntprobe's ui family: a frame with command bars,
// two tool bars loaded from a test tool bar resource docked side by side at
// the top, one floating with its caption buttons, and one too short for its
// buttons at the bottom showing its expand button.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   candock 19=top 20=none    (the dock bar found 19 and 20 pixels above
//                              the top dock bar)
//   shortcut Ctrl+Shift+F1    (the text of Ctrl+Shift+F1)
//   tips FI FO FA             (the tips of "&File", "&Format", "Favorites")
//   hidden N                  (buttons the short bar's expand button lists)
//   rows-after-0x40 3         (rows of a row whose middle bar stretched)
// False (with the reason as the last fact) when the scene cannot be made.
bool runToolBarsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
