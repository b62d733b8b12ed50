// The "resources" scene of vntprobe's ui family: the toolkit's and the
// studio's resources drawn on one picture, and facts read back from them.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Draws the toolkit bitmaps, the docking guides (green transparent), the
// cursors and the studio's tool-bar strips; the facts are
//   string 9173 TEXT
//   toolbar 128 IDS (0 for separators)
//   cursor 9108 hotspot=X,Y
// False (with the reason as the last fact) when a resource is missing.
bool runResourcesScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
