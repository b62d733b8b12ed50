// The "tabs" scene of vntprobe's ui family: four tab strips of nine tabs
// each in a 400 x 300 window, on the top, bottom, left (icons turned with
// the strip) and right. A script holds the top strip's scroll-right arrow
// for three ticks; the bottom strip's selected tab carries its close
// button.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   sizetofit 180=40,70,70 170=40,65,65   (tabs of 40, 100, 100 fitted)
//   colors 0 1 2 3 4 5 6 7 0              (the nine tabs' automatic colours)
//   right-skip-disabled 1=3               (Right from tab 1 with tab 2 disabled)
//   scroll-offset 15=0                    (a positive offset is stored as 0)
//   layout2 70 margins3=76 min80=80       (fixed tab lengths)
//   vfont -8=-11                          (the turned font of a -8 font)
//   scrolled -60                          (the top strip after its arrow was held)
// False (with the reason as the last fact) when the scene cannot be made.
bool runTabsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
