// The "colors" scene of vntprobe's ui family: the toolkit's colour table as
// labelled swatches, its gradients and a tracker frame on the classic
// colours, and facts read back from the toolkit's foundation.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   color 30 R,G,B
//   color 36 R,G,B
//   hsl white H,S,L
//   hsl red H,S,L
//   os xp=X vista=V comctl=0xVERSION
//   png alpha=A   (a paletted image with a transparency chunk)
// False (with the reason as the last fact) when the picture cannot be made.
bool runColorsScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
