// The "gallery" scene of vntprobe's ui family: a frame with a tool bar
// holding a gallery of 40 x 30 items under labels, with the gallery's
// drop-down popup open.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   per-row 2 label-row 19+1   (items a row in a 100-pixel gallery; the
//                               height of a label row and its gap)
//   drag 4=none 5=4116         (what a press moved 4 and 5 pixels sends)
//   wheel 3-items              (one notch scrolls three item heights)
//   theme3-equals-classic yes  (the styled look without a visual style
//                               draws the bar and its gallery as the
//                               classic look)
//   caption 18=18,19           (the 2007 look's frame and ribbon caption
//                               heights for a system caption of 18)
//   frame region restored=cut-top  (its frame shape of a restored frame)
// `theme` is the command bars' theme number (0 to 7).
// False (with the reason as the last fact) when the scene cannot be made.
bool runGalleryScene(int theme, std::vector<std::string>* facts, win::PixelBuffer* pixels);

// The theme image set's folder the scene binds first (empty: none, the
// shipped state).
void setGallerySceneImageSet(const std::string& folder);

}  // namespace VNT::Probe
