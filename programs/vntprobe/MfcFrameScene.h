// The "mfc-frame" scene of vntprobe's ui family: a frame with a 24-px test
// control bar above a view that paints its name, driven through one idle
// pass of the application's message loop.
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// The facts, in client coordinates of the frame:
//   bar 0,0,W,24
//   view 0,24,W,H
//   idle frame=N bar=N          (idle updates of the one pass)
//   route 32771 TARGETS         (the targets a command handled only by the
//                                application visited, in order)
//   cmdui 32772 enabled|disabled  (a bar item nothing handles)
// False when the frame could not be made.
bool runMfcFrameScene(std::vector<std::string>* facts, win::PixelBuffer* pixels);

}  // namespace VNT::Probe
