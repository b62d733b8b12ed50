// The "tab-shapes" scene of vntprobe's ui family: one strip per tab shape
// (appearances 0 to 11, the last an unknown number drawing the property
// page) in the left column and one per palette (colours 1, 2, 4, 8, 16
// and 32 on the 2003 page) in the right, under a forced silver style.
// With a theme image set's folder (--image-set DIR) the set is bound
// first, so that the 2007 page (appearance 10) draws from its pictures.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   button-height 18                                (the icon-title font's row)
//   luna-silver selected=255,194,115 other=217,217,230
//   2003-first-tab 24                               (2003 page, button height 22)
//   ini 300,0,0=44,0,0                              (an image-set colour value)
//   nine-part top=2 bottom=3                        (10 x 21, margins 3, into 40 x 4)
//   image-set absent                                (no theme image set is shipped)
// or, with a set bound:
//   image-set loaded
//   image-set RibbonTab 24x132 part=3               (the tab picture; the 2007 strip's selected tab part)
// False (with the reason as the last fact) when the scene cannot be made
// or the folder cannot be bound.
bool runTabShapesScene(const std::string& imageSet, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
