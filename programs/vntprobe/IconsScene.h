// The "icons" scene of vntprobe's ui family: one command's icon set at 16
// and 32 pixels drawn in every state (normal, disabled, hot, checked,
// pressed, faded, shadow), facts read back from the image manager, and
// optionally the set with a small bar state saved as a layout file.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   getimage 20=W 0=W 1=W has24=B   (widths the manager picks for a set of 16 and 32)
//   faded B,G,R,A                   (faded image of an opaque black alpha pixel)
//   gray-red R,G,B                  (gray disabled image of pure red)
//   saved FILE                      (with a file to save to)
// False (with the reason as the last fact) when the picture or the file
// cannot be made.
bool runIconsScene(const std::string& saveFile, std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
