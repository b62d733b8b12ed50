// The "popup" scene of vntprobe's ui family: a frame with a test bar near
// the screen's bottom. A script right-clicks the frame to open a context
// menu made from a test menu, rests on its "More" item until the submenu
// opens, closes the menus with Escape, opens a 60-item drop-down from the
// bar and clicks outside it.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   submenu after=N                    (virtual ms from resting on "More"
//                                       to its submenu showing)
//   long-popup above=A scroll-button=H (the drop-down opened above its
//                                       item; its scroll button's height)
//   outside-click closed=C delivered=D (popups closed by the click; presses
//                                       the frame received)
// The picture is the screen's lower left corner with the drop-down open.
// False (with the reason as the last fact) when the scene cannot be made.
bool runPopupScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
