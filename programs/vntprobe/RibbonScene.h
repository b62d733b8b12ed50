// The "ribbon" scene of vntprobe's ui family: a frame whose ribbon draws
// the caption, with two tabs and a context tab, three groups, a
// quick-access toolbar of 20 controls and a system button whose popup
// lists 11 recent files (drawn open under the ribbon).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   tab-row 23 groups 93       (the tab row's and the groups' heights)
//   width 249 height 0         (the ribbon's height in a frame under 250 px)
//   collapse-from right        (narrowing the frame collapses the last group first)
//   qat-tips 18                (Alt gives tips to 18 of the 20 quick-access controls)
//   context-headers shared     (two adjacent context tabs of one colour and caption share a header)
//   recent &1 … 1&0 11         (numbering of the first, tenth and eleventh recent file)
// `width` is the frame's width (0: 900). False (with the reason as the
// last fact) when the scene cannot be made.
bool runRibbonScene(int width, std::vector<std::string>* facts, win::PixelBuffer* pixels);

// The theme image set's folder the scene binds first (empty: none, the
// shipped state).
void setRibbonSceneImageSet(const std::string& folder);

}  // namespace VNT::Probe
